// The web version in a real browser: Debian's chromium, headless, driven through the DevTools protocol
// (puppeteer-core), with a phone's screen and touch, against the real game server on loopback.
// Shared by the end-to-end test and the benchmark.
import puppeteer from 'puppeteer-core';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

export const phone = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent:
    'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36',
};

export function options(argv) {
  const named = {};
  for (let i = 2; i < argv.length; i += 2) named[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const need of ['server', 'content-tool', 'novels', 'web', 'work', 'version'])
    if (!named[need]) throw new Error(`--${need} is needed`);
  return named;
}

// The game server with the demo content and the web version, on a port of its own.
export class GameServer {
  constructor(opts) {
    this.opts = opts;
    this.dataDir = path.join(opts.work, 'server');
    this.db = 'sqlite:' + path.join(this.dataDir, 'amorelle.sqlite');
    this.content = path.join(opts.work, 'content');
  }

  prepare() {
    fs.mkdirSync(this.dataDir, { recursive: true });
    if (!fs.existsSync(path.join(this.content, 'catalog.json')))
      execFileSync(this.opts['content-tool'], ['build', this.opts.novels, '-o', this.content], { stdio: 'ignore' });
    execFileSync(this.opts.server, ['init', '--data-dir', this.dataDir], { stdio: 'ignore' });
    // The server announces this build's version, so the menu is not held for an update.
    this.admin(['config', 'set', 'config.v', this.opts.version]);
  }

  admin(words) {
    return execFileSync(this.opts.server, ['admin', '--data-dir', this.dataDir, '--db', this.db, ...words], {
      encoding: 'utf8',
    });
  }

  // Resolves with the page's address once the server listens; a given port keeps the origin the same
  // across restarts (the page's storage belongs to its origin).
  start(port = 0) {
    const args = ['--listen', `127.0.0.1:${port}`, '--plain-http', '--data-dir', this.dataDir, '--db', this.db,
                  '--content', this.content, '--web', this.opts.web];
    this.process = spawn(this.opts.server, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    return new Promise((resolve, reject) => {
      let seen = '';
      const timer = setTimeout(() => reject(new Error('the game server did not start: ' + seen)), 30000);
      const read = (chunk) => {
        seen += chunk;
        const found = /listening on (http:\/\/[0-9.]+:(\d+))/.exec(seen);
        if (found) {
          clearTimeout(timer);
          this.origin = found[1];
          this.port = Number(found[2]);
          resolve(this.origin);
        }
      };
      this.process.stdout.on('data', read);
      this.process.stderr.on('data', read);
      this.process.on('exit', (code) => reject(new Error(`the game server stopped (${code}): ${seen}`)));
    });
  }

  stop() {
    if (!this.process || this.process.exitCode !== null) return Promise.resolve();
    return new Promise((resolve) => {
      this.process.on('exit', () => resolve());
      this.process.kill('SIGTERM');
    });
  }
}

export async function openBrowser(work, language = 'en-US') {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: path.join(work, 'browser-profile'),
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', `--lang=${language}`, '--autoplay-policy=user-gesture-required'],
    env: { ...process.env, LANGUAGE: language.replace('-', '_') },
  });
}

export async function openPhonePage(browser, language = 'en-US') {
  const page = await browser.newPage();
  await page.emulate(phone);
  await page.setExtraHTTPHeaders({ 'Accept-Language': language });
  await page.evaluateOnNewDocument((lang) => {
    Object.defineProperty(navigator, 'language', { get: () => lang });
    Object.defineProperty(navigator, 'languages', { get: () => [lang] });
  }, language);
  page.logs = [];
  page.on('console', (message) => page.logs.push(message.text()));
  page.on('pageerror', (error) => page.logs.push('page error: ' + error.message));
  return page;
}

// The screen as the game describes it: the scene, its lines, its buttons with their places on the page.
export async function view(page) {
  return page.evaluate(() => {
    if (!window.Module || !Module._amorelle_page_view || !Module.calledRun) return { scene: '', lines: [], buttons: [] };
    return JSON.parse(Module.UTF8ToString(Module._amorelle_page_view()));
  });
}

export async function waitFor(page, test, what, seconds = 60, pollMilliseconds = 100) {
  const until = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < until) {
    last = await view(page);
    if (test(last)) return last;
    await new Promise((resolve) => setTimeout(resolve, pollMilliseconds));
  }
  throw new Error(`waited ${seconds} s for ${what}; the screen: ${JSON.stringify(last)}\n${page.logs.slice(-20).join('\n')}`);
}

export const onScene = (name) => (v) => v.scene === name;
export const shows = (text) => (v) => v.lines.some((line) => line.includes(text));

// A finger's tap on the first button whose words hold the text.
export async function tap(page, words, seconds = 30) {
  const v = await waitFor(page, (v) => v.buttons.some((b) => b.label.includes(words)), `a button "${words}"`, seconds);
  const button = v.buttons.find((b) => b.label.includes(words));
  await page.touchscreen.tap(button.x, button.y);
  return button;
}

// A tap in the middle of the screen, as on the story to go on.
export async function tapScreen(page) {
  await page.touchscreen.tap(phone.viewport.width / 2, phone.viewport.height * 0.45);
}
