// The web version end to end in headless chromium on a phone's screen (390 x 844 at device pixel
// ratio 3, touch): a new player's path from the editor through episode 1 past a choice, a reload that
// resumes at the same line with the same background, the balances against the server's database,
// the episode's end and the menu; then the bad conditions (the server gone while playing, storage
// refused or full). Screenshots of each screen go to --screenshots.
import * as b from './browser.mjs';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const opts = b.options(process.argv);
const shots = opts.screenshots;
if (shots) fs.mkdirSync(shots, { recursive: true });
const failures = [];
const check = (ok, what) => {
  console.log((ok ? 'ok     ' : 'FAILED ') + what);
  if (!ok) failures.push(what);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The icons of the top bars and the editor's arrows and modes: not what the path is about.
const chrome = ['Menu', 'Wardrobe', 'Report a problem', 'Settings', 'Previous', 'Next', 'Body', 'Hair', 'Clothes',
                'Accessory'];
const balance = /^\d+ (crystal|key)\(s\)$/; // the top bar's balance chips
const reading = /^(History|Skip: (on|off)|Auto: (on|off))$/; // the story's own buttons
const offered = (v) => v.buttons.filter((button) => !chrome.some((word) => button.label.replace(/ \((dimmed|selected)\)$/, '') === word) &&
                                                  !balance.test(button.label) && !reading.test(button.label));
const spoken = (v) => v.lines.find((line) => / \((speech|thought)\): /.test(line)) || '';
const background = (v) => v.lines.find((line) => line.startsWith('~ background: ')) || '';
const crystalsShown = (v) => {
  // The top bar's crystal chip: a button in the story, a text in the menu.
  for (const text of [...v.buttons.map((x) => x.label), ...v.lines]) {
    const found = /^(?:\[\d+\] )?(\d+)( crystal\(s\))?$/.exec(text);
    if (found) return Number(found[1]);
  }
  return NaN;
};

// The menu as it opens: whatever it offers first (the log-in suggestion, the daily bonus) is put
// aside until its "Continue" can be pressed.
async function toContinue(page) {
  for (let i = 0; i < 8; ++i) {
    const v = await b.view(page);
    if (v.buttons.some((x) => x.label === 'Continue')) break;
    const aside = v.buttons.find((x) => x.label === 'Later' || x.label === 'Close' || x.label === '<Close>');
    if (aside) await page.touchscreen.tap(aside.x, aside.y);
    await sleep(1000);
  }
  await b.tap(page, 'Continue');
}

async function shot(page, name) {
  if (!shots) return;
  await sleep(600); // the fade and the buttons' press animation settle
  await page.screenshot({ path: path.join(shots, `web-${name}.png`) });
}

// A read of the server's SQLite database beside the running server (retried while it checkpoints).
function database(sql) {
  const file = path.join(opts.work, 'server', 'amorelle.sqlite');
  for (let attempt = 1; ; ++attempt) {
    try {
      return execFileSync('python3', ['-c', 'import sqlite3,sys,json; c=sqlite3.connect(sys.argv[1], timeout=10); ' +
        'print(json.dumps(c.execute(sys.argv[2]).fetchall()))', file, sql], { encoding: 'utf8' });
    } catch (error) {
      if (attempt >= 5) throw error;
      execFileSync('sleep', ['1']);
    }
  }
}

const server = new b.GameServer(opts);
server.prepare();
const origin = await server.start();
const browser = await b.openBrowser(opts.work);
let page = await b.openPhonePage(browser);
try {
  // The player allows the game's notifications (given here through the DevTools protocol).
  await browser.defaultBrowserContext().overridePermissions(origin, ['notifications']);
  await page.goto(origin + '/play/');

  // A new player lands in the editor.
  let v = await b.waitFor(page, (v) => v.scene === 'SkinEditorScene' && v.buttons.some((x) => x.label === 'Done'),
                          'the editor', 120);
  check(true, 'a new player lands in the editor');
  await shot(page, 'editor');

  // The log-in has handed the rewards' reminders to the browser: they wait in the page's timers, hours
  // away; one that comes due while the page is out of sight is shown by the browser.
  const notifications = await page.evaluate(async () => {
    const waiting = Module.amorelleNotifications.scheduled();
    const shown = [];
    const Real = window.Notification;
    window.Notification = class extends Real {
      constructor(title, options) {
        super(title, options);
        shown.push(title);
      }
    };
    Object.defineProperty(document, 'visibilityState', { get: () => 'hidden', configurable: true });
    Module.amorelleNotifications.schedule('Due now', 'A key is waiting', 0);
    await new Promise((resolve) => setTimeout(resolve, 200));
    delete document.visibilityState;
    window.Notification = Real;
    return { permission: Real.permission, waiting, shown };
  });
  const absence = notifications.waiting.find((n) => n.title === 'We miss you!');
  check(absence !== undefined && absence.at > Date.now() + 3600e3,
        `the log-in schedules the long-absence notification with the browser (${JSON.stringify(notifications.waiting).slice(0, 300)})`);
  check(notifications.permission === 'granted' && notifications.shown.length === 1 && notifications.shown[0] === 'Due now',
        `a notification due while the page is out of sight is shown by the browser (${JSON.stringify(notifications.shown)})`);

  // A look chosen: another hair style.
  await b.tap(page, 'Hair');
  await sleep(500);
  await b.tap(page, 'Next');
  await sleep(500);
  for (let i = 0; i < 6 && (await b.view(page)).scene !== 'Novel'; ++i) {
    v = await b.view(page);
    const go = v.buttons.find((x) => x.label === "Yes, let's go!") || v.buttons.find((x) => x.label === 'Done');
    if (go) await page.touchscreen.tap(go.x, go.y);
    await sleep(1500);
  }
  v = await b.waitFor(page, b.onScene('Novel'), 'episode 1', 60);
  check(v.scene === 'Novel', 'the look is taken and episode 1 starts');

  // Through the first choice to a line of the node after it.
  let chose = '';
  let after = null;
  for (let step = 0; step < 300 && !after; ++step) {
    await sleep(400);
    v = await b.view(page);
    const options = offered(v);
    const choices = options.filter((x) => x.label !== 'Close');
    if (choices.length && !chose) {
      const option = choices.find((x) => !/crystals/.test(x.label)) || choices[0];
      chose = option.label;
      await page.touchscreen.tap(option.x, option.y);
    } else if (options.length) {
      // The item shown, or a later choice: on with the first.
      await page.touchscreen.tap(options[0].x, options[0].y);
    } else if (chose && spoken(v)) {
      after = v;
    } else {
      await b.tapScreen(page);
    }
  }
  check(after !== null, `a choice ("${chose}") and a line of the node after it`);
  await sleep(1500);
  after = await b.view(page);
  const line = spoken(after), scenery = background(after);
  await shot(page, 'story');

  // The browser draws through WebGL the very frame the software renderer draws.
  const frame = await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._amorelle_frame_check())));
  check(frame.drawing === 'opengles2', `the story is drawn through WebGL (${frame.drawing})`);
  check(frame.mean < 0.5 && frame.farShare < 0.001,
        `the WebGL frame matches the software frame (mean ${frame.mean}, far ${frame.farShare}${frame.error ? ', ' + frame.error : ''})`);

  // The history lists the line on screen; closed, the story is as it was.
  await b.tap(page, 'History');
  v = await b.waitFor(page, (v) => v.buttons.some((x) => x.label === 'Close'), 'the history', 30);
  const said = line.slice(line.indexOf('): ') + 3);
  check(v.lines.some((text) => text.includes(said)), `the history lists "${said}"`);
  await b.tap(page, 'Close');
  v = await b.waitFor(page, (v) => !v.buttons.some((x) => x.label === 'Close'), 'the history closed', 30);

  // The balances the game shows are the server's.
  const accounts = JSON.parse(database('SELECT uid, crystals, keys FROM accounts'));
  check(accounts.length === 1, 'one account on the server');
  const shown = crystalsShown(after);
  check(accounts.length === 1 && Number(accounts[0][1]) === shown,
        `crystals shown (${shown}) = the server's (${accounts[0] && accounts[0][1]})`);

  // A reload resumes at the same line with the same background: the menu first, as any start. It
  // comes once the browser has kept every write the game made; a reload before that may lose the last
  // record, which is the game's rule for a write counted, not a fault.
  const kept = await page.evaluate(() => Module.amorelleWritesKept());
  check(kept, 'the game says when IndexedDB has kept its writes' +
              (kept ? '' : ` (${page.logs.filter((l) => l.startsWith('amorelle:')).join(' / ')})`));
  await page.reload();
  v = await b.waitFor(page, (v) => v.scene === 'LoadEpisode' && v.buttons.length > 0, 'the menu after the reload', 120);
  await sleep(1500);
  v = await b.view(page);
  await toContinue(page);
  v = await b.waitFor(page, (v) => v.scene === 'Novel' && v.lines.includes(line), `"${line}" after the reload`, 120);
  await sleep(1500);
  v = await b.view(page);
  check(spoken(v) === line, `the reload resumes at the same line ("${line}" / "${spoken(v)}")`);
  check(background(v) === scenery, `with the same background ("${scenery}" / "${background(v)}")`);

  // The server stops while playing: back to the menu the game cannot reach it and says so; once the
  // server is back the story goes on where it was.
  const port = server.port;
  await server.stop();
  await b.tap(page, 'Menu');
  const alertShown = (v) => v.lines.some((l) => /internet|connection|Внимание|Нет связи/i.test(l));
  let alerted = null;
  try {
    await b.waitFor(page, (v) => v.scene === 'LoadEpisode' && v.buttons.length > 0, 'the menu', 60);
    await sleep(1000);
    for (let i = 0; i < 5; ++i) {
      const aside = (await b.view(page)).buttons.find((x) => x.label === 'Later' || x.label === 'Close');
      if (!aside) break;
      await page.touchscreen.tap(aside.x, aside.y);
      await sleep(1000);
    }
    // A novel whose content has not come yet cannot open without the server: the game says so.
    // (Its card, the second of the catalogue, right of the first: the cards are pictures, not buttons.)
    await page.touchscreen.tap(b.phone.viewport.width * 0.73, b.phone.viewport.height * 0.48);
    await b.tap(page, 'Play');
    v = await b.waitFor(page, alertShown, 'the internet alert', 90);
    alerted = v;
  } catch (error) {
    console.log(String(error).slice(0, 1500));
  }
  check(alerted !== null, 'with the server gone the game says the server cannot be reached');
  if (alerted) await shot(page, 'no-internet');
  await server.start(port);
  // The alert and whatever was open under it are closed.
  for (let i = 0; i < 4; ++i) {
    const open = offered(await b.view(page)).find((x) => /^<?(OK|Close|Cancel|Later)>?$/.test(x.label));
    if (!open) break;
    await page.touchscreen.tap(open.x, open.y);
    await sleep(800);
  }
  await sleep(1000);
  if ((await b.view(page)).scene !== 'Novel') {
    v = await b.waitFor(page, (v) => v.scene === 'LoadEpisode' && v.buttons.length > 0, 'the menu with the server back', 120);
    await sleep(1000);
    await toContinue(page);
  }
  v = await b.waitFor(page, (v) => v.scene === 'Novel' && v.lines.includes(line), 'the same line again', 120);
  check(v.lines.includes(line), 'nothing lost: the story is back at the same line');

  // On to the episode's end, and the menu.
  let ended = null;
  for (let step = 0; step < 600 && !ended; ++step) {
    await sleep(300);
    v = await b.view(page);
    if (v.buttons.some((x) => x.label === 'To the menu')) ended = v;
    else if (offered(v).length) {
      const options = offered(v);
      const option = options.find((x) => x.label === 'Close') || options.find((x) => !/crystals/.test(x.label)) || options[0];
      await page.touchscreen.tap(option.x, option.y);
    } else await b.tapScreen(page);
  }
  check(ended !== null, 'episode 1 plays to its end panel');
  if (ended) {
    await shot(page, 'episode-end');
    await b.tap(page, 'To the menu');
    v = await b.waitFor(page, (v) => v.scene === 'LoadEpisode' && v.buttons.length > 1, 'the menu', 60);
    await shot(page, 'menu');
    // The menu logs in again on its way in; its figures are the server's once that answer is in.
    let shownNow = NaN;
    for (let i = 0; i < 20; ++i) {
      shownNow = crystalsShown(await b.view(page));
      const stored = Number(JSON.parse(database('SELECT crystals FROM accounts'))[0][0]);
      if (shownNow === stored) break;
      await sleep(500);
    }
    const stored = Number(JSON.parse(database('SELECT crystals FROM accounts'))[0][0]);
    check(shownNow === stored, `back in the menu the crystals agree with the server's (${shownNow} / ${stored})`);

    // The invitation through the browser's own services: its share sheet (headless chromium on Linux
    // has none, so the page's navigator.share stands in for the phone's) and the page's clipboard.
    await browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-sanitized-write']);
    await page.bringToFront();
    await page.evaluate(() => {
      window.sharedTexts = [];
      navigator.share = (data) => {
        window.sharedTexts.push(data.text);
        return Promise.resolve();
      };
    });
    const chip = (await b.view(page)).buttons.find((x) => balance.test(x.label) && /crystal/.test(x.label));
    check(chip !== undefined, 'the crystal chip opens the bonuses');
    if (chip) {
      await page.touchscreen.tap(chip.x, chip.y);
      await b.tap(page, 'Invite a friend');
      v = await b.waitFor(page, (v) => v.buttons.some((x) => x.label === 'Copy the code'), 'the invitation', 30);
      const codeLine = v.lines.find((l) => l.includes('Your code: ')) || '';
      const code = codeLine.slice(codeLine.indexOf('Your code: ') + 'Your code: '.length).trim();
      await b.tap(page, 'Share');
      await sleep(500);
      const shared = await page.evaluate(() => window.sharedTexts);
      check(code !== '' && shared.length === 1 && shared[0].includes(code),
            `Share hands the invitation with the code (${code}) to the browser's share sheet ("${shared[0] || ''}")`);
      check(shared.length === 1 && !/[\u0400-\u04FF]/.test(shared[0]),
            `the invitation is in the game's language, English here ("${shared[0] || ''}")`);
      await b.tap(page, 'Copy the code');
      await sleep(500);
      const copied = await page.evaluate(() => navigator.clipboard.readText()).catch((error) => String(error));
      check(copied === code, `Copy puts the code on the page's clipboard ("${copied}")`);
    }
  }

  // Storage refused: the player is told once and the game goes on.
  const refused = await browser.newPage();
  await refused.emulate(b.phone);
  await refused.evaluateOnNewDocument(() => {
    // As a browser that keeps nothing (private windows of some browsers): every open fails.
    const failing = () => {
      const request = { onerror: null, onsuccess: null, onupgradeneeded: null, error: new DOMException('refused', 'QuotaExceededError') };
      setTimeout(() => request.onerror && request.onerror({ target: request }), 0);
      return request;
    };
    Object.defineProperty(window, 'indexedDB', { value: { open: failing, deleteDatabase: failing } });
  });
  await refused.goto(origin + '/play/');
  refused.logs = [];
  v = await b.waitFor(refused, (v) => v.buttons.length > 0, 'the game without storage', 120);
  const notice = await refused.$eval('#notice', (n) => ({ text: n.textContent, times: Number(n.dataset.told || 0) }));
  check(notice.times === 1 && /not keeping/.test(notice.text), `without storage the player is told once ("${notice.text}", ${notice.times})`);
  check(v.buttons.length > 0, 'and the game goes on');
  await refused.close();

  // Storage full: IndexedDB opens, but the browser aborts every copy of the game's files (a full disc
  // fails the transaction as it commits). The player is told once, the game goes on, and the writes
  // do not count as kept.
  const full = await browser.newPage();
  await full.emulate(b.phone);
  await full.evaluateOnNewDocument(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      this.transaction.abort();
      return request;
    };
  });
  await full.goto(origin + '/play/');
  v = await b.waitFor(full, (v) => v.scene === 'LoadEpisode' && v.buttons.length > 0, 'the game with its storage full', 120);
  const fullKept = await full.evaluate(() => Module.amorelleWritesKept());
  const fullNotice = await full.$eval('#notice', (n) => ({ text: n.textContent, times: Number(n.dataset.told || 0) }));
  check(fullKept === false && fullNotice.times === 1 && /not keeping/.test(fullNotice.text),
        `with the storage full the writes are not counted as kept and the player is told once (${fullKept}, "${fullNotice.text}", ${fullNotice.times})`);
  check((await b.view(full)).buttons.length > 0, 'and the game goes on');
  await full.close();

  // Reloaded in the middle of the content download: the next load finishes it, and no broken file is
  // used (a file is kept only whole and with its hash right, so the game starts as on a clean load).
  const slowBrowser = await b.openBrowser(path.join(opts.work, 'slow'));
  try {
    const slow = await b.openPhonePage(slowBrowser);
    // The content files are held back (asked for, never answered) until the reload.
    await slow.setRequestInterception(true);
    let contentAsked = 0, holding = true;
    slow.on('request', (request) => {
      if (request.isInterceptResolutionHandled()) return;
      if (holding && /\/content\/[0-9a-f]{64}$/.test(request.url())) ++contentAsked;
      else request.continue();
    });
    await slow.goto(origin + '/play/');
    const until = Date.now() + 120000;
    while (contentAsked < 3 && Date.now() < until) await sleep(100);
    check(contentAsked >= 3, `the content download is under way (${contentAsked} files asked for)`);
    holding = false;
    await slow.reload();
    // The first load has made the player already: the next one opens the editor or the menu.
    v = await b.waitFor(slow, (v) => (v.scene === 'SkinEditorScene' || v.scene === 'LoadEpisode') && v.buttons.length > 0 &&
                                     v.lines.includes('Rain for Luck') || v.buttons.some((x) => x.label === 'Done'),
                        'the game after the interrupted download', 120);
    check(true, 'after a reload in the middle of the download the next load finishes it and the game starts');
  } finally {
    await slowBrowser.close();
  }

  // A phone set to Russian: the game speaks it, the browser's language being the device's.
  const russianBrowser = await b.openBrowser(path.join(opts.work, 'ru'), 'ru-RU');
  try {
    const russian = await b.openPhonePage(russianBrowser, 'ru-RU');
    // A browser may ask for the notifications' permission only from a tap: the game asks on the first.
    await russian.evaluateOnNewDocument(() => {
      window.notificationAsks = 0;
      const ask = Notification.requestPermission.bind(Notification);
      Notification.requestPermission = () => {
        window.notificationAsks += 1;
        return ask();
      };
    });
    await russian.goto(origin + '/play/');
    v = await b.waitFor(russian, (v) => v.scene === 'SkinEditorScene' && v.buttons.some((x) => x.label === 'Готово'),
                        'the editor in Russian', 120);
    check(true, 'with the browser in Russian the editor is in Russian');
    await shot(russian, 'editor-ru');
    const beforeTap = await russian.evaluate(() => window.notificationAsks);
    await russian.touchscreen.tap(b.phone.viewport.width / 2, b.phone.viewport.height * 0.45);
    await sleep(300);
    const afterTap = await russian.evaluate(() => window.notificationAsks);
    check(beforeTap === 0 && afterTap === 1,
          `the notifications' permission is asked for once, on the first tap (${beforeTap} before, ${afterTap} after)`);
  } finally {
    await russianBrowser.close();
  }
} catch (error) {
  failures.push(String(error));
  console.log(String(error));
  if (shots) await page.screenshot({ path: path.join(shots, 'web-failure.png') }).catch(() => {});
} finally {
  await browser.close();
  await server.stop();
}
if (failures.length) {
  console.log(`${failures.length} failed:\n` + failures.join('\n'));
  process.exit(1);
}
