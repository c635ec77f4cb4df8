// Drives headless Chromium over the DevTools protocol for the web interface test:
// opens the page, clicks the first scene button, drags the first slider to both ends,
// touches marker 0, waits for the requests to be answered and prints what the page shows.
//   node webui_driver.mjs URL CHROMIUM [SCREENSHOT.png]
// It speaks DevTools over the browser's pipe (file descriptors 3 and 4), so it needs no
// listening port and no WebSocket support in node.
// Only loopback addresses are used: the page URL is the test's own server on 127.0.0.1.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [, , pageUrl, chromium, screenshot] = process.argv;
if (!pageUrl || !chromium || !/^http:\/\/127\.0\.0\.1:\d+\//.test(pageUrl)) {
  console.error('usage: webui_driver.mjs http://127.0.0.1:PORT/... CHROMIUM [SCREENSHOT]');
  process.exit(2);
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'hx-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  `--user-data-dir=${profile}`, '--remote-debugging-pipe', '--window-size=800,1400', 'about:blank'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = spawn(chromium, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
let browserLog = '';
browser.stderr.on('data', (d) => { browserLog += d; });

// The profile is removed only once the browser has ended: a browser still shutting down
// writes into it again and would leave it behind.
async function cleanUp() {
  if (browser.exitCode === null && browser.signalCode === null) {
    const gone = new Promise((r) => browser.once('exit', r));
    try { browser.kill('SIGKILL'); } catch (e) { /* already gone */ }
    await Promise.race([gone, new Promise((r) => setTimeout(r, 5000))]);
  }
  try { fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 }); } catch (e) { /* best effort */ }
}
let step = 'starting the browser';
const watchdog = setTimeout(() => {
  console.error('time-out while ' + step + '; browser said:\n' + browserLog.slice(-2000));
  cleanUp().finally(() => process.exit(4));
}, 45000);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

class Cdp {
  // Messages on the pipe are JSON texts ended by a NUL byte. Commands for the page carry the
  // session id of the attached page target.
  constructor(toBrowser, fromBrowser) {
    this.out = toBrowser;
    this.id = 0;
    this.session = undefined;
    this.pending = new Map();
    this.listeners = [];
    let buffered = '';
    fromBrowser.setEncoding('utf8');
    fromBrowser.on('data', (chunk) => {
      buffered += chunk;
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const text = buffered.slice(0, end);
        buffered = buffered.slice(end + 1);
        this.dispatch(JSON.parse(text));
      }
    });
  }
  dispatch(msg) {
    if (msg.id && this.pending.has(msg.id)) {
      const { resolve, reject } = this.pending.get(msg.id);
      this.pending.delete(msg.id);
      if (msg.error) reject(new Error(msg.error.message)); else resolve(msg.result);
    } else if (msg.method && msg.sessionId === this.session) {
      this.listeners.filter((l) => l.method === msg.method).forEach((l) => l.fn(msg.params));
    }
  }
  sendTo(session, method, params = {}) {
    const id = ++this.id;
    const msg = { id, method, params };
    if (session) msg.sessionId = session;
    this.out.write(JSON.stringify(msg) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
  send(method, params = {}) {
    return this.sendTo(this.session, method, params);
  }
  async attachToPage() {
    let page = null;
    for (let i = 0; i < 100 && !page; i++) {
      const { targetInfos } = await this.sendTo(undefined, 'Target.getTargets');
      page = targetInfos.find((t) => t.type === 'page');
      if (!page) await sleep(50);
    }
    if (!page) throw new Error('no page target');
    const { sessionId } = await this.sendTo(undefined, 'Target.attachToTarget', { targetId: page.targetId, flatten: true });
    this.session = sessionId;
  }
  once(method) {
    return new Promise((resolve) => {
      const l = { method, fn: (p) => { this.listeners = this.listeners.filter((x) => x !== l); resolve(p); } };
      this.listeners.push(l);
    });
  }
  async eval(expr) {
    const r = await this.send('Runtime.evaluate', { expression: expr, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error('page script failed: ' + JSON.stringify(r.exceptionDetails).slice(0, 500));
    return r.result.value;
  }
  async waitFor(expr, what, ms = 8000) {
    for (let t = 0; t < ms; t += 50) {
      if (await this.eval(expr)) return;
      await sleep(50);
    }
    throw new Error('timed out waiting for ' + what);
  }
}

async function centerOf(cdp, selector) {
  const r = await cdp.eval(`(() => { const e = document.querySelector(${JSON.stringify(selector)});
    if (!e) return null; e.scrollIntoView({block: 'center'}); const b = e.getBoundingClientRect();
    return {x: b.left + b.width / 2, y: b.top + b.height / 2, left: b.left, right: b.right}; })()`);
  if (!r) throw new Error('no element ' + selector);
  return r;
}

async function mouse(cdp, type, x, y) {
  await cdp.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1, clickCount: 1 });
}

async function click(cdp, selector) {
  const c = await centerOf(cdp, selector);
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: c.x, y: c.y });
  await mouse(cdp, 'mousePressed', c.x, c.y);
  await mouse(cdp, 'mouseReleased', c.x, c.y);
}

async function drag(cdp, handleSel, barSel, toRight) {
  const h = await centerOf(cdp, handleSel);
  const bar = await centerOf(cdp, barSel);
  const endX = toRight ? bar.right + 30 : bar.left - 30;
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: h.x, y: h.y });
  await mouse(cdp, 'mousePressed', h.x, h.y);
  for (let i = 1; i <= 8; i++)
    await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: h.x + (endX - h.x) * i / 8, y: h.y, buttons: 1 });
  await mouse(cdp, 'mouseReleased', endX, h.y);
}

try {
  step = 'connecting to the page';
  const cdp = new Cdp(browser.stdio[3], browser.stdio[4]);
  browser.on('exit', () => {
    for (const { reject } of cdp.pending.values()) reject(new Error('chromium ended: ' + browserLog.slice(-2000)));
  });
  await cdp.attachToPage();
  await cdp.send('Page.enable');
  await cdp.send('Runtime.enable');
  const loaded = cdp.once('Page.loadEventFired');
  step = 'loading the page';
  await cdp.send('Page.navigate', { url: pageUrl });
  await loaded;
  await cdp.waitFor(`!!document.querySelector('#slider0 .hx-handle') && !!window.hxStats`, 'the slider');
  // The first status poll colours the marker cells.
  await cdp.waitFor(`(document.querySelector('.markers td[id="0"]') || {style: {}}).style.backgroundColor !== ''`,
    'the marker states');

  step = 'pressing the scene button';
  await click(cdp, '#scenes input[type=submit]');
  await cdp.waitFor('hxStats.done + hxStats.failed >= 1', 'the scene request');
  step = 'dragging the slider';
  await drag(cdp, '#slider0 .hx-handle', '#slider0 .hx-bar', false);
  await cdp.waitFor('hxStats.done + hxStats.failed >= 2', 'the first slider request');
  await drag(cdp, '#slider0 .hx-handle', '#slider0 .hx-bar', true);
  await cdp.waitFor('hxStats.done + hxStats.failed >= 3', 'the second slider request');
  step = 'touching the marker';
  await click(cdp, '.markers td[id="0"]');
  await cdp.waitFor('hxStats.done + hxStats.failed >= 4', 'the marker request');
  // A command with characters beyond ASCII (zone descriptions may hold them).
  await cdp.eval(`request('typ,ir,dta,K\\u00fcche \\u20ac \\u4e2d')`);
  await cdp.waitFor('hxStats.done + hxStats.failed >= 5', 'the code-page request');

  const shown = await cdp.eval(`(() => ({
    stats: window.hxStats,
    marker0: getComputedStyle(document.querySelector('.markers td[id="0"]')).backgroundColor,
    marker1: getComputedStyle(document.querySelector('.markers td[id="1"]')).backgroundColor,
    status: (document.querySelector('#tdm0') || {style: {}}).style.backgroundImage || '',
    ztemp: (document.querySelector('.ztemp') || {}).textContent || '',
    sliderValue: Math.round($('#slider0').val()),
    fuelHidden: getComputedStyle(document.getElementById('fuel')).display === 'none'
  }))()`);
  if (screenshot) {
    const shot = await cdp.send('Page.captureScreenshot', { format: 'png', captureBeyondViewport: true });
    fs.mkdirSync(path.dirname(screenshot), { recursive: true });
    fs.writeFileSync(screenshot, Buffer.from(shot.data, 'base64'));
  }
  console.log(JSON.stringify(shown));
  try { await cdp.sendTo(undefined, 'Browser.close'); } catch (e) { /* closing anyway */ }
  clearTimeout(watchdog);
  await cleanUp();
  process.exit(0);
} catch (e) {
  console.error(String(e && e.stack || e));
  clearTimeout(watchdog);
  await cleanUp();
  process.exit(1);
}
