// The web version in headless chromium on a phone's screen: the time from opening the page to the
// first interactive frame of the menu with a warm cache (the browser's HTTP cache, the content in
// IndexedDB, a returning player), the page's download compressed as a host would serve it, and the
// story scene's frame time. Each beside its goal.
import * as b from '../tests/web/browser.mjs';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const opts = b.options(process.argv);
const goals = { firstMenuSeconds: 1.5, downloadMegabytes: 6, storyFrameMilliseconds: 8 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const menuReady = (v) => v.scene === 'LoadEpisode' && v.buttons.length > 0;
// Once the menu shows through its fade-in, a tap reaches its buttons.
const menuTakesTaps = (v) => menuReady(v) && !v.covered;

let download = 0;
for (const name of fs.readdirSync(opts.web))
  if (/\.(wasm|js|data)$/.test(name))
    download += zlib.gzipSync(fs.readFileSync(path.join(opts.web, name)), { level: 9 }).length;

const server = new b.GameServer(opts);
server.prepare();
const origin = await server.start();
const browser = await b.openBrowser(opts.work);
const page = await b.openPhonePage(browser);
let firstMenu = [];
let tapsTaken = [];
let frame = NaN;
try {
  // A first visit fills the caches and makes the player a returning one (the editor, then the story).
  await page.goto(origin + '/play/');
  await b.waitFor(page, (v) => v.scene === 'SkinEditorScene' && v.buttons.some((x) => x.label === 'Done'), 'the editor', 120);
  for (let i = 0; i < 8 && (await b.view(page)).scene !== 'Novel'; ++i) {
    const v = await b.view(page);
    const go = v.buttons.find((x) => x.label === "Yes, let's go!") || v.buttons.find((x) => x.label === 'Done');
    if (go) await page.touchscreen.tap(go.x, go.y);
    await sleep(1500);
  }
  await b.waitFor(page, b.onScene('Novel'), 'the story', 60);

  // The story's frames, the first line on screen, a few seconds of them.
  await sleep(3000);
  frame = await page.evaluate(() => Module._amorelle_frame_milliseconds());

  // Warm starts: from the page's navigation to the menu's first frame with its buttons.
  for (let run = 0; run < 3; ++run) {
    // What the last run wrote is in IndexedDB before the page goes, as on a player's next visit.
    await page.evaluate(() => Module.amorelleWritesKept());
    const started = Date.now();
    await page.reload();
    await b.waitFor(page, menuReady, 'the menu', 60, 20);
    firstMenu.push((Date.now() - started) / 1000);
    await b.waitFor(page, menuTakesTaps, 'the menu taking taps', 60, 20);
    tapsTaken.push((Date.now() - started) / 1000);
  }
} finally {
  await browser.close();
  await server.stop();
}
const median = (list) => [...list].sort((x, y) => x - y)[Math.floor(list.length / 2)];
const row = (what, value, unit, goal) =>
  console.log(`${what.padEnd(44)} ${value.toFixed(2).padStart(8)} ${unit.padEnd(3)} goal <= ${goal} ${value <= goal ? 'met' : 'MISSED'}`);
row('first interactive menu frame, warm (median)', median(firstMenu), 's', goals.firstMenuSeconds);
console.log(`${'  the menu takes taps'.padEnd(44)} ${median(tapsTaken).toFixed(2).padStart(8)} s   runs ${firstMenu.map((x) => x.toFixed(2)).join(', ')}`);
row('download: .wasm + .js + .data, gzip', download / 1e6, 'MB', goals.downloadMegabytes);
row('story frame (mean of the last 60)', frame, 'ms', goals.storyFrameMilliseconds);
