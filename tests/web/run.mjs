// Plays the browser build in headless Chromium: the title, the instructions, a level's intro,
// a few seconds of play, back to the title and out, looking at the canvas at every step and
// at the browser console throughout. Serves build-web/site itself, from this machine only.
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
};

function serve(root) {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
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
      res.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(body);
    });
  });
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
  differing(other, y0 = 0, y1 = 199) {
    let n = 0;
    for (let y = y0; y <= y1; ++y) {
      for (let x = 0; x < 320; ++x) if (this.rgb(x, y) !== other.rgb(x, y)) ++n;
    }
    return n;
  }
}

const hex = (c) => '#' + c.toString(16).padStart(6, '0');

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
    page.on('console', (m) => {
      if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
    });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('request', (r) => {
      if (!r.url().startsWith(origin) && !r.url().startsWith('data:')) {
        problems.push(`request beyond the local server: ${r.url()}`);
      }
    });

    let step = 0;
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
      await page.screenshot({ path: path.join(shots, `${String(++step).padStart(2, '0')}-${label}.png`) });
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
    check('the title keeps the 70 Hz pace', hz > 66 && hz < 72, `${hz.toFixed(1)} retraces/s`);
    check('the title leaves the tab mostly idle', mainShare < 0.5,
        `${share(mainShare)} of the main thread`);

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

    // The title music: blocks start on the retrace grid, none late.
    const audioBefore = await page.evaluate(() => Module.gubbosAudioStats());
    await page.waitForTimeout(1500);
    const music = await page.evaluate(() => Module.gubbosAudioStats());
    const musicBlocks = music.blocks - audioBefore.blocks;
    check('the title music plays in blocks started at retraces, none late',
        musicBlocks > 5 && music.late === audioBefore.late &&
            onGrid(music.starts.slice(-Math.min(musicBlocks, 64)), 1 / 70),
        `${musicBlocks} blocks, ${music.late - audioBefore.late} late`);

    // ---- a level: code entry, intro, play
    await page.keyboard.press('F1');
    await waitFor('code entry', isCodeEntry);
    check('F1 asks for a level code', true);
    await page.keyboard.press('Enter');
    await waitFor('level intro', isLevelIntro);
    check('Enter on no code shows the intro of level 1 in dark blue', true);
    // The intro waits for the button in a loop of polls: it must yield, not spin.
    const introLoad = await load(3000);
    console.log(`measure: level intro (a loop of mouse polls): tab main thread busy ` +
        `${share(introLoad.main)}` +
        (Number.isNaN(introLoad.all) ? '' : `; all browser processes ${share(introLoad.all)} of a core`));
    check('the level intro waits without spinning', introLoad.main < 0.5, share(introLoad.main));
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
    check('the effects play in blocks started at timer ticks, none late',
        effectBlocks > 3 && effects.late === audioInPlay.late &&
            onGrid(effects.starts.slice(-Math.min(effectBlocks, 64)), 65536 / 1193182),
        `${effectBlocks} blocks, ${effects.late - audioInPlay.late} late`);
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
  } finally {
    await browser.close();
    server.close();
  }
  check('the browser console shows no errors', problems.length === 0, problems.slice(0, 5).join('; '));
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
}, 240000).unref();

try {
  await main();
} catch (error) {
  check('the run reached its end', false, error.message);
}
const failed = results.filter((r) => !r.ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
