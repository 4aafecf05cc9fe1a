// Plays the browser build in headless Chromium: the title, the instructions, a level's intro,
// a few seconds of play, back to the title and out; then as a phone held sideways, by touch
// alone, online and offline. It looks at the canvas at every step and at the browser console
// throughout. Serves build-web/site itself, from this machine only.
//
//   node tests/web/run.mjs            (after scripts/web.sh; npm install in tests/web)
//   GUBBOS_SITE=dir CHROMIUM=path     to test another build or browser
//   GUBBOS_SHOTS=dir                  keeps a PNG of the page at every step

import { chromium } from 'playwright-core';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.env.GUBBOS_SITE || path.join(here, '../../build-web/site'));
const shots = process.env.GUBBOS_SHOTS || '';
const kStepTimeoutMs = 30000;

// ---------------------------------------------------------------- the pieces

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium, or set CHROMIUM)');
}

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
};

// The site as a static server would serve it. server.changed maps a file name to a function
// that changes its text (a new build); server.requests lists what was asked for.
function serve(root) {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    server.requests.push(name);
    if (name === '/') name = '/index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        res.writeHead(404).end();
        return;
      }
      const change = server.changed.get(path.basename(file));
      res.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(change ? change(body.toString()) : body);
    });
  });
  server.requests = [];
  server.changed = new Map();
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The canvas as 320 x 200 RGBA bytes.
class Frame {
  constructor(bytes) {
    this.bytes = bytes;
  }
  rgb(x, y) {
    const i = (y * 320 + x) * 4;
    return (this.bytes[i] << 16) | (this.bytes[i + 1] << 8) | this.bytes[i + 2];
  }
  // How often each colour occurs in the rectangle, most frequent first.
  colours(x0 = 0, y0 = 0, x1 = 319, y1 = 199) {
    const counts = new Map();
    for (let y = y0; y <= y1; ++y) {
      for (let x = x0; x <= x1; ++x) {
        const c = this.rgb(x, y);
        counts.set(c, (counts.get(c) || 0) + 1);
      }
    }
    return [...counts.entries()].sort((a, b) => b[1] - a[1]);
  }
  share(colour, x0 = 0, y0 = 0, x1 = 319, y1 = 199) {
    const found = this.colours(x0, y0, x1, y1).find(([c]) => c === colour);
    return found ? found[1] / ((x1 - x0 + 1) * (y1 - y0 + 1)) : 0;
  }
  // The pixels of a rectangle, to compare two frames' rectangles by.
  region(x0, y0, x1, y1) {
    const out = [];
    for (let y = y0; y <= y1; ++y) for (let x = x0; x <= x1; ++x) out.push(this.rgb(x, y));
    return out.join(',');
  }
  differing(other, y0 = 0, y1 = 199) {
    let n = 0;
    for (let y = y0; y <= y1; ++y) {
      for (let x = 0; x < 320; ++x) if (this.rgb(x, y) !== other.rgb(x, y)) ++n;
    }
    return n;
  }
}

const hex = (c) => '#' + c.toString(16).padStart(6, '0');

// Reading the canvas, screenshots and waiting for a screen, on one page.
let step = 0;
function pageTools(page, prefix) {
  const grab = async () => {
    const b64 = await page.evaluate(() => {
      const c = Module.canvas;
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let s = '';
      for (let i = 0; i < d.length; i += 8192) {
        s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
      }
      return btoa(s);
    });
    return new Frame(Buffer.from(b64, 'base64'));
  };
  const snap = async (label) => {
    if (!shots) return;
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, `${String(++step).padStart(2, '0')}-${prefix}${label}.png`) });
  };
  const waitFor = async (label, test, timeoutMs = kStepTimeoutMs) => {
    const start = Date.now();
    let frame = null;
    while (Date.now() - start < timeoutMs) {
      frame = await grab();
      const answer = test(frame);
      if (answer !== null && answer !== false) {
        await snap(label);
        return { frame, answer, ms: Date.now() - start };
      }
      await page.waitForTimeout(50);
    }
    await snap(`${label}-timeout`);
    const top = frame ? frame.colours().slice(0, 4).map(([c, n]) => `${hex(c)}:${n}`).join(' ') : '';
    throw new Error(`${label}: not seen within ${timeoutMs} ms (colours ${top})`);
  };
  return { grab, snap, waitFor };
}

// ---------------------------------------------------------------- what the screens look like

// The title: the credits band with its dotted edge rows and its two dark posts, over a picture.
function isTitle(f) {
  const dot = f.rgb(51, 170);
  for (let x = 51; x <= 268; x += 3) {
    if (f.rgb(x, 170) !== dot || f.rgb(x, 185) !== dot) return false;
  }
  const post = f.rgb(49, 171);
  for (let y = 171; y <= 184; ++y) {
    if (f.rgb(49, y) !== post || f.rgb(270, y) !== post) return false;
  }
  return dot !== post && 1 - f.share(0) > 0.02;
}

// The instructions and the contact screen: one background colour that is not black.
function infoBackground(f) {
  const [[colour, count]] = f.colours();
  return colour !== 0 && count > 0.6 * 64000 && f.rgb(2, 120) === colour ? colour : null;
}

// The level code entry: black, with the prompt in its two lines.
function isCodeEntry(f) {
  return f.share(0) > 0.9 && f.share(0, 0, 40, 319, 58) < 0.99 && f.share(0, 0, 0, 319, 35) === 1;
}

// A level's intro screen: DAC entry 159 set to (0, 0, 12), a dark blue, over the whole screen.
const kIntroBlue = 0x000030;
const isLevelIntro = (f) => f.share(kIntroBlue) > 0.8;

// Play: the status panel in rows 150-199, full of colours, under a view that is not the intro.
function isPlay(f) {
  return f.colours(0, 150, 319, 199).length >= 6 && f.share(kIntroBlue) < 0.05 &&
      f.colours(0, 0, 319, 149).length >= 6;
}

// A result screen: the frame box rows 48 and 110, one colour from edge to edge.
function isResult(f) {
  const c = f.rgb(0, 48);
  if (c === 0) return false;
  for (let x = 0; x < 320; ++x) if (f.rgb(x, 48) !== c || f.rgb(x, 110) !== c) return false;
  return true;
}

// ---------------------------------------------------------------- the run

const results = [];
function check(name, ok, detail = '') {
  results.push({ name, ok });
  console.log(`${ok ? 'ok' : 'FAILED'} - ${name}${detail ? ` (${detail})` : ''}`);
  return ok;
}

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) {
    throw new Error(`no page in ${site}: run scripts/web.sh first`);
  }
  const server = await serve(site);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  const problems = [];
  try {
    const page = await browser.newPage({ viewport: { width: 1024, height: 860 } });
    watch(page, origin, problems);

    const { grab, snap, waitFor } = pageTools(page, '');
    const click = async (x, y) => {
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.waitForTimeout(90);
      await page.mouse.up();
    };
    // ---- load to the title
    const loadStart = Date.now();
    await page.goto(origin + '/');
    const title = await waitFor('title', isTitle, 60000);
    const loadMs = Date.now() - loadStart;
    check('the title comes up', true, `${(loadMs / 1000).toFixed(2)} s after the page was asked for`);

    const rect = await page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
    check('the picture is shown as 4:3', Math.abs(rect.w / rect.h - 4 / 3) < 0.01,
        `${rect.w.toFixed(0)} x ${rect.h.toFixed(0)} CSS px`);
    check('with a mouse the on-screen keys stay out of the way', await page.evaluate(() =>
      [...document.querySelectorAll('button[data-key], #typing-key')].every((b) => !b.offsetParent)));
    check('the title moves on by itself (the credits scroll)',
        (await page.waitForTimeout(700), (await grab()).differing(title.frame, 160, 199)) > 0);

    // ---- what the title costs the machine, before any input
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const metric = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      const get = (n) => metrics.find((m) => m.name === n)?.value ?? 0;
      return { task: get('TaskDuration'), now: Date.now() };
    };
    const browserCdp = await browser.newBrowserCDPSession();
    const cpuTimes = async () => {
      try {
        const info = await browserCdp.send('SystemInfo.getProcessInfo');
        return info.processInfo.reduce((sum, p) => sum + p.cpuTime, 0);
      } catch {
        return NaN;
      }
    };
    // Main-thread share of the tab and CPU share of all of the browser's processes.
    const load = async (ms) => {
      const m0 = await metric();
      const c0 = await cpuTimes();
      await page.waitForTimeout(ms);
      const m1 = await metric();
      const c1 = await cpuTimes();
      const wallS = (m1.now - m0.now) / 1000;
      return { wallS, main: (m1.task - m0.task) / wallS, all: (c1 - c0) / wallS };
    };
    const share = (v) => `${(100 * v).toFixed(1)} %`;
    const pace = () => page.evaluate(() => [Module._gubbos_retraces(), Module.gubbosFrames]);
    const [retracesBefore, framesBefore] = await pace();
    const titleLoad = await load(5000);
    const [retracesAfter, framesAfter] = await pace();
    const { wallS, main: mainShare, all: allShare } = titleLoad;
    const firstFrameMs = await page.evaluate(() => Module.gubbosFirstFrameMs);
    const hz = (retracesAfter - retracesBefore) / wallS;
    const fps = (framesAfter - framesBefore) / wallS;
    console.log(`measure: page ${siteBytes()} bytes; first frame ${firstFrameMs.toFixed(0)} ms ` +
        `after navigation; title (after the intro) ${loadMs} ms after the request; ` +
        `retraces ${hz.toFixed(1)}/s, changed frames drawn ${fps.toFixed(1)}/s; ` +
        `tab main thread busy ${share(mainShare)}` +
        (Number.isNaN(allShare) ? '' : `; all browser processes ${share(allShare)} of a core`));
    // The pace and the load are figures of this computer at this moment, printed above; what
    // is checked is that the retraces go on.
    check('the retraces go on at the title', retracesAfter > retracesBefore,
        `${hz.toFixed(1)} retraces/s`);

    // ---- instructions and contact screens
    await page.keyboard.press('F2');
    const info = await waitFor('instructions', infoBackground);
    check('F2 shows the instructions', true, `background ${hex(info.answer)}`);
    const sound = await page.evaluate(() => Module.gubbosAudioState());
    check('the first key starts the sound', sound === 'running', `audio ${sound}`);
    await page.keyboard.press('Space');
    const contact = await waitFor('contact',
        (f) => infoBackground(f) === info.answer && f.differing(info.frame, 10, 199) > 500);
    check('a key turns to the contact screen', !!contact);
    await page.keyboard.press('Space');
    await waitFor('title again', isTitle);
    check('another key goes back to the title', true);

    // The title music: blocks start on the retrace grid.
    const audioBefore = await page.evaluate(() => Module.gubbosAudioStats());
    await page.waitForTimeout(1500);
    const music = await page.evaluate(() => Module.gubbosAudioStats());
    const musicBlocks = music.blocks - audioBefore.blocks;
    console.log(`measure: title music ${musicBlocks} blocks in 1.5 s, ` +
        `${music.late - audioBefore.late} started late`);
    check('the title music plays in blocks started on the retrace grid',
        musicBlocks > 5 && onGrid(music.starts.slice(-Math.min(musicBlocks, 64)), 1 / 70),
        `${musicBlocks} blocks`);

    // ---- a level: code entry, intro, play
    await page.keyboard.press('F1');
    await waitFor('code entry', isCodeEntry);
    check('F1 asks for a level code', true);
    await page.keyboard.press('Enter');
    await waitFor('level intro', isLevelIntro);
    check('Enter on no code shows the intro of level 1 in dark blue', true);
    // The intro waits for the button in a loop of polls; what that costs is printed.
    const introLoad = await load(3000);
    console.log(`measure: level intro (a loop of mouse polls): tab main thread busy ` +
        `${share(introLoad.main)}` +
        (Number.isNaN(introLoad.all) ? '' : `; all browser processes ${share(introLoad.all)} of a core`));
    await click(rect.x + rect.w / 2, rect.y + rect.h / 2);
    const play = await waitFor('play', isPlay);
    check('a click starts the level: view and status panel', true,
        `${play.frame.colours(0, 150, 319, 199).length} panel colours`);

    const audioInPlay = await page.evaluate(() => Module.gubbosAudioStats());
    await page.waitForTimeout(1000);
    const walking = await grab();
    check('the gubbos move in the view', walking.differing(play.frame, 0, 149) > 50);

    // Resting the pointer beyond the picture's right edge scrolls the view to the right.
    await page.mouse.move(rect.x + rect.w / 2, rect.y + rect.h * 0.4);
    await page.waitForTimeout(200);
    const beforeScroll = await grab();
    await page.mouse.move(Math.min(1023, rect.x + rect.w + 10), rect.y + rect.h * 0.4);
    await page.waitForTimeout(1500);
    const scrolled = await grab();
    const changed = scrolled.differing(beforeScroll, 0, 149);
    check('the pointer past the right edge scrolls the view', changed > 0.3 * 320 * 150,
        `${changed} view pixels changed`);
    await snap('scrolled');

    // The weapon line with the gun chosen by a click, for the phone to compare with.
    await click(rect.x + 93.5 * rect.w / 320, rect.y + 167.5 * rect.h / 200);
    await page.waitForTimeout(300);
    gunLineByClick = (await grab()).region(...kWeaponLine);

    // Weapons on the panel, shots into the view.
    for (const [px, py] of [[18, 170], [160, 70], [200, 90], [48, 170], [120, 60]]) {
      await click(rect.x + (px + 0.5) * rect.w / 320, rect.y + (py + 0.5) * rect.h / 200);
      await page.waitForTimeout(300);
    }
    // Over the panel the driver's arrow shows, its tip on the pointer: outline pixels ("1")
    // cleared to colour 0, fill pixels ("2") set to colour 255, combined at presentation.
    const [cx, cy] = [226, 158];
    await page.mouse.move(rect.x + (cx + 0.5) * rect.w / 320, rect.y + (cy + 0.5) * rect.h / 200);
    await page.waitForTimeout(300);
    const arrow = await grab();
    const outline = [[0, 0], [1, 0], [0, 1], [2, 1], [0, 2], [3, 2], [0, 8], [8, 9]];
    const fill = [[1, 1], [1, 2], [2, 2], [1, 3], [3, 3], [1, 9], [4, 9]];
    const at = ([dx, dy]) => arrow.rgb(cx + dx, cy + dy);
    const outlineColour = at(outline[0]);
    const fillColour = at(fill[0]);
    check('the mouse cursor is drawn from its masks at the pointer',
        outlineColour !== fillColour && outline.every((p) => at(p) === outlineColour) &&
            fill.every((p) => at(p) === fillColour),
        `outline ${hex(outlineColour)}, fill ${hex(fillColour)}`);
    await snap('cursor');
    await page.keyboard.press('ArrowLeft');
    await page.waitForTimeout(500);
    check('play goes on after clicks and keys', isPlay(await grab()));
    const effects = await page.evaluate(() => Module.gubbosAudioStats());
    const effectBlocks = effects.blocks - audioInPlay.blocks;
    console.log(`measure: effects in play ${effectBlocks} blocks, ` +
        `${effects.late - audioInPlay.late} started late`);
    check('the effects play in blocks started on the timer tick grid',
        effectBlocks > 3 &&
            onGrid(effects.starts.slice(-Math.min(effectBlocks, 64)), 65536 / 1193182),
        `${effectBlocks} blocks`);
    await snap('played');

    // ---- out again: the attempt, the level flow, the program
    await page.keyboard.press('Escape');
    await waitFor('result', isResult);
    check('Esc ends the attempt on a result screen', true);
    await page.keyboard.press('Escape');
    await waitFor('title at the end', isTitle);
    check('Esc on the result screen goes back to the title', true);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.body.classList.contains('ended'), null,
        { timeout: kStepTimeoutMs });
    const ending = await page.evaluate(() => ({
      text: Module.textScreen.textContent,
      shown: !Module.textScreen.hidden,
      log: document.getElementById('log').textContent,
    }));
    await snap('ended');
    const closing = ending.text.trim();
    check('Esc at the title ends the program with its closing line on the page',
        ending.shown && closing.length > 0 && ending.log.includes(closing), JSON.stringify(closing));
    await page.close();

    await phone(browser, origin, server, problems);
  } finally {
    await browser.close();
    server.close();
  }
  check('the browser console shows no errors', problems.length === 0, problems.slice(0, 5).join('; '));
}

function watch(page, origin, problems) {
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('request', (r) => {
    if (!r.url().startsWith(origin) && !r.url().startsWith('data:')) {
      problems.push(`request beyond the local server: ${r.url()}`);
    }
  });
}

// The panel's weapon line, and what it showed with the gun chosen by a mouse click.
const kWeaponLine = [9, 185, 136, 192];
let gunLineByClick = null;

// Where the view is, from the mini-map's view rectangle: 32 columns of one colour on its top
// row and down both sides, at panel column 250 + ScrollX / 10. Only the rectangle's upper
// part counts, as the pointer may rest on the mini-map below it.
let miniMapFrame = null;
function scrollOf(f) {
  for (let c = 250; c + 31 <= 313; ++c) {
    const colour = f.rgb(c, 160);
    if (miniMapFrame !== null && colour !== miniMapFrame) continue;
    let frame = true;
    for (let x = c; frame && x <= c + 31; ++x) frame = f.rgb(x, 160) === colour;
    for (let y = 160; frame && y <= 170; ++y) frame = f.rgb(c, y) === colour && f.rgb(c + 31, y) === colour;
    if (frame) return (c - 250) * 10;
  }
  return null;
}

// A phone held sideways: touch only, no keyboard but the phone's own, 844 x 390 CSS pixels.
async function phone(browser, origin, server, problems) {
  const context = await browser.newContext({
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  watch(page, origin, problems);
  const { grab, snap, waitFor } = pageTools(page, 'phone-');
  const cdp = await context.newCDPSession(page);
  const picture = () => page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  let rect = null;
  const at = (px, py) => [rect.x + (px + 0.5) * rect.w / 320, rect.y + (py + 0.5) * rect.h / 200];
  const tap = (px, py) => page.touchscreen.tap(...at(px, py));
  const key = (name) => page.tap(`button[data-key="${name}"]`);
  // A finger down and up again in one turn of the page's event loop: no poll of the game's
  // can come between them.
  const quickTap = (px, py) => page.evaluate(([x, y]) => {
    const target = document.elementFromPoint(x, y);
    const touch = new Touch({ identifier: 7, target, clientX: x, clientY: y });
    const send = (type, touches) => target.dispatchEvent(new TouchEvent(type, {
      touches, targetTouches: touches, changedTouches: [touch], bubbles: true, cancelable: true,
    }));
    send('touchstart', [touch]);
    send('touchend', []);
  }, at(px, py));
  // A finger put down and left there, moved, lifted.
  const finger = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
      { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  const view = 320 * 150;

  // ---- the layout
  await page.goto(origin + '/');
  await waitFor('title', isTitle, 60000);
  rect = await picture();
  check('a phone held sideways shows the picture in 4:3 over at least 85 % of its height',
      rect.h >= 0.85 * 390 && Math.abs(rect.w / rect.h - 4 / 3) < 0.01,
      `${rect.w.toFixed(0)} x ${rect.h.toFixed(0)} of 844 x 390 CSS px`);
  const layout = await page.evaluate(() => ({
    scrolls: document.scrollingElement.scrollWidth > innerWidth ||
        document.scrollingElement.scrollHeight > innerHeight,
    select: getComputedStyle(document.body).userSelect,
    touchAction: getComputedStyle(document.getElementById('play')).touchAction,
    viewport: document.querySelector('meta[name=viewport]').content,
    keys: [...document.querySelectorAll('button[data-key], #typing-key')].map((b) => {
      const r = b.getBoundingClientRect();
      return { key: b.dataset.key || b.id, x: r.left, y: r.top, w: r.width, h: r.height };
    }),
  }));
  check('the page neither scrolls, zooms nor selects text',
      !layout.scrolls && layout.select === 'none' && layout.touchAction === 'none' &&
          layout.viewport.includes('user-scalable=no'),
      `user-select ${layout.select}, touch-action ${layout.touchAction}`);
  const placed = (k) => k.w >= 40 && k.h >= 36 && k.x >= 0 && k.y >= 0 && k.x + k.w <= 844 &&
      k.y + k.h <= 390 && (k.x + k.w <= rect.x || k.x >= rect.x + rect.w);
  check('F1, F2, Esc, Enter and the keyboard key are finger-sized keys beside the picture',
      ['f1', 'f2', 'esc', 'enter', 'typing-key'].every((n) => layout.keys.some((k) => k.key === n && placed(k))),
      layout.keys.map((k) => `${k.key} ${k.w.toFixed(0)}x${k.h.toFixed(0)}@${k.x.toFixed(0)}`).join(', '));

  await page.setViewportSize({ width: 390, height: 844 });
  await page.waitForTimeout(300);
  const upright = await page.evaluate(() => {
    const turn = document.getElementById('turn');
    const r = turn.getBoundingClientRect();
    return { covers: r.width >= innerWidth && r.height >= innerHeight, text: turn.textContent };
  });
  await snap('upright');
  check('held upright, the page asks to be turned', upright.covers, JSON.stringify(upright.text));
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForTimeout(300);
  rect = await picture();

  // ---- title, code, intro: on-screen keys and the phone's keyboard
  await key('f1');
  const entry = await waitFor('code entry', isCodeEntry);
  check('the on-screen F1 leaves the title for the level code', true);
  const sound = await page.evaluate(() => Module.gubbosAudioState());
  check('the first touch starts the sound', sound === 'running', `audio ${sound}`);
  await page.tap('#typing-key');
  check('the keyboard key opens the phone\'s keyboard',
      await page.evaluate(() => document.activeElement.id === 'typing'));
  const code = [0, 98, 319, 109];
  await page.keyboard.insertText('gu');
  await waitFor('code typed', (f) => f.differing(entry.frame, 98, 109) > 20);
  // The phone's Backspace as its keyboard sends it, twice on the letters and once on nothing.
  for (let i = 0; i < 3; ++i) {
    await page.evaluate(() => {
      const field = document.getElementById('typing');
      field.value = field.value.slice(0, -1);
      field.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward', bubbles: true }));
    });
  }
  await waitFor('code erased', (f) => f.region(...code) === entry.frame.region(...code));
  check('letters and Backspace from the phone\'s keyboard reach the level code', true);
  await key('enter');
  await waitFor('level intro', isLevelIntro);
  check('the on-screen Enter starts level 1 and closes the phone\'s keyboard',
      await page.evaluate(() => document.activeElement.id !== 'typing'));

  // ---- play by touch
  await tap(160, 100);
  const play = await waitFor('play', isPlay);
  check('a tap starts the level', true);
  await page.waitForTimeout(300);
  const before = await grab();
  await tap(93, 167);
  const chosen = await waitFor('gun chosen',
      (f) => f.region(...kWeaponLine) !== before.region(...kWeaponLine));
  await page.waitForTimeout(300);
  const gunLine = (await grab()).region(...kWeaponLine);
  check('a tap on the panel\'s gun button chooses the gun, as a click does',
      gunLine === gunLineByClick && chosen.frame.region(...kWeaponLine) === gunLine);
  await tap(200, 80);
  await waitFor('gun fired', (f) => f.region(...kWeaponLine) !== gunLine);
  check('a tap on the view fires the gun', true);
  // The machine gun under a finger held and moved on the view: it fires in every frame.
  await tap(18, 167);
  await page.waitForTimeout(300);
  await finger('touchStart', ...at(150, 60));
  const lines = new Set();
  for (let i = 0; i < 8; ++i) {
    await finger('touchMove', ...at(150 + 4 * i, 60 + 2 * i));
    lines.add((await grab()).region(...kWeaponLine));
    await page.waitForTimeout(40);
  }
  await finger('touchEnd');
  await page.waitForTimeout(300);
  const stopped = (await grab()).region(...kWeaponLine);
  await page.waitForTimeout(300);
  check('a finger held and moved on the view keeps the machine gun firing, lifted it stops',
      lines.size >= 4 && (await grab()).region(...kWeaponLine) === stopped,
      `${lines.size} different weapon lines while held`);
  const moving = await grab();
  await page.waitForTimeout(800);
  const moved = await grab();
  if (scrollOf(moved) === 0) miniMapFrame = moved.rgb(250, 160);
  check('play moves on', isPlay(moved) && moved.differing(moving, 0, 149) > 50 && scrollOf(moved) === 0,
      `view at ${scrollOf(moved)}`);

  // The mini-map: a tap at its column 282 centres the view on world column 160.
  await tap(282, 175);
  const jumped = await waitFor('mini-map tap', (f) => ![0, null].includes(scrollOf(f)));
  check('a tap on the mini-map moves the view there', Math.abs(scrollOf(jumped.frame) - 160) <= 10,
      `view at ${scrollOf(jumped.frame)}`);
  // A finger resting beside the picture scrolls; lifted, it scrolls no more.
  const right = [rect.x + rect.w + 24, rect.y + rect.h * 0.45];
  await finger('touchStart', ...right);
  await page.waitForTimeout(120);
  await finger('touchEnd');
  await page.waitForTimeout(400);
  const lifted = scrollOf(await grab());
  await page.waitForTimeout(600);
  const later = scrollOf(await grab());
  check('a finger resting right of the picture scrolls the view, and stops when lifted',
      lifted > scrollOf(jumped.frame) && later === lifted, `view at ${lifted}, then ${later}`);
  const left = [rect.x - 24, rect.y + rect.h * 0.9];
  await finger('touchStart', ...left);
  const home = await waitFor('scrolled left', (f) => scrollOf(f) === 0);
  await finger('touchEnd');
  check('a finger resting left of the picture, even beside the panel, scrolls back',
      home.frame.differing(moved, 0, 149) < 0.2 * view);
  await snap('played');

  // ---- offline: a reload with the network off plays from the cache
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, null,
      { timeout: kStepTimeoutMs });
  // Chromium's own verdict on the manifest, its icons and the worker; a browser context of a
  // test is always a private window, which alone keeps a page from installing.
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  const manifest = await cdp.send('Page.getAppManifest');
  const blocking = installabilityErrors.map((e) => e.errorId).filter((id) => id !== 'in-incognito');
  const parsed = JSON.parse(manifest.data || '{}');
  check('the page can be installed: manifest, icons and worker as the browser wants them',
      blocking.length === 0 && manifest.errors.length === 0 && parsed.display === 'fullscreen' &&
          parsed.orientation === 'landscape',
      blocking.concat(manifest.errors.map((e) => e.message)).join('; '));
  const cached = await page.evaluate(async () => {
    const names = await caches.keys();
    return { names, files: names.length ? (await (await caches.open(names[0])).keys()).length : 0 };
  });
  await context.setOffline(true);
  // The browser itself still asks for the worker's script, to see whether it changed; the
  // emulated offline state does not stop that, and the page does not need the answer.
  const asked = () => server.requests.slice(start).filter((name) => name !== '/sw.js');
  const start = server.requests.length;
  await page.reload();
  await waitFor('title offline', isTitle, 60000);
  await key('f1');
  await waitFor('code entry offline', isCodeEntry);
  await key('enter');
  await waitFor('intro offline', isLevelIntro);
  await quickTap(160, 100);
  const offline = await waitFor('play offline', isPlay);
  check('a tap that comes and goes between two polls of the game still counts', true);
  await page.waitForTimeout(800);
  check('with the network off a reload plays from the cache',
      (await grab()).differing(offline.frame, 0, 149) > 50 && asked().length === 0,
      `cache ${cached.names.join(' ')} of ${cached.files} files; ${asked().length} requests reached the server`);
  await context.setOffline(false);

  // ---- a new build on the server replaces the cached one
  server.changed.set('sw.js', (text) => text.replace(/'gubbos-[0-9a-f]+'/, '\'gubbos-newbuild\''));
  server.changed.set('index.html', (text) => text.replace('<title>Gubbos</title>', '<title>Gubbos, new build</title>'));
  await page.reload();
  let names = [];
  for (const start = Date.now(); Date.now() - start < kStepTimeoutMs;) {
    names = await page.evaluate(() => caches.keys());
    if (names.length === 1 && names[0] === 'gubbos-newbuild') break;
    await page.waitForTimeout(200);
  }
  await context.setOffline(true);
  await page.reload();
  await waitFor('title of the new build', isTitle, 60000);
  const newTitle = await page.title();
  check('a changed build replaces the cached one', names.join(' ') === 'gubbos-newbuild' &&
      newTitle === 'Gubbos, new build', `caches ${names.join(' ')}; page "${newTitle}"`);
  await context.setOffline(false);
  server.changed.clear();
  await context.close();
}

// Start times a whole number of periods apart: blocks stamped with the ideal times of the
// clock that started them, whatever the jitter of the calls.
function onGrid(starts, periodS) {
  if (starts.length < 2) return false;
  return starts.slice(1).every((t, i) => {
    const n = (t - starts[i]) / periodS;
    return n > 0.5 && Math.abs(n - Math.round(n)) < 0.02;
  });
}

function siteBytes() {
  return fs.readdirSync(site).reduce((sum, name) => sum + fs.statSync(path.join(site, name)).size, 0);
}

// A page that froze would leave every further call waiting: the whole run has a limit.
setTimeout(() => {
  check('the run ends within its time', false, 'a frozen page?');
  console.log(`${results.filter((r) => r.ok).length} passed, ${results.filter((r) => !r.ok).length} failed`);
  process.exit(1);
}, 480000).unref();

try {
  await main();
} catch (error) {
  check('the run reached its end', false, error.message);
}
const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
