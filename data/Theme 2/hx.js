/* Harbix web interface script.
 * A small jQuery-compatible core ($(fn), $(selector), .on, .val) and a range slider with
 * the noUiSlider call form the generated pages use, the request() function that posts a
 * command to the gateway, and the live display of marker states and temperatures. */
(function (window, document) {
  'use strict';

  /* ---- $ ---------------------------------------------------------------------------- */
  function Wrap(elements) {
    this.length = elements.length;
    for (var i = 0; i < elements.length; i++) this[i] = elements[i];
  }
  Wrap.prototype.each = function (fn) {
    for (var i = 0; i < this.length; i++) fn.call(this[i], i, this[i]);
    return this;
  };
  Wrap.prototype.on = function (events, handler) {
    var map = {};
    if (typeof events === 'string') map[events] = handler; else map = events;
    return this.each(function () {
      var el = this;
      Object.keys(map).forEach(function (name) {
        if (el.hxSlider && name === 'change') el.hxSlider.changeHandlers.push(map[name]);
        else el.addEventListener(name, function (ev) { return map[name].call(el, ev); });
      });
    });
  };
  Wrap.prototype.val = function (v) {
    var el = this[0];
    if (!el) return undefined;
    if (v === undefined) return el.hxSlider ? el.hxSlider.value : el.value;
    return this.each(function () {
      if (this.hxSlider) this.hxSlider.set(Number(v)); else this.value = v;
    });
  };
  Wrap.prototype.noUiSlider = function (options) {
    return this.each(function () {
      if (!this.hxSlider) this.hxSlider = new Slider(this, options || {});
    });
  };

  function $(arg) {
    if (typeof arg === 'function') {
      if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', arg);
      else window.setTimeout(arg, 0);
      return undefined;
    }
    if (typeof arg === 'string') return new Wrap(document.querySelectorAll(arg));
    if (arg && arg.nodeType) return new Wrap([arg]);
    return new Wrap([]);
  }

  /* ---- range slider ------------------------------------------------------------------ */
  // The value follows the handle continuously; "change" fires once when the handle is
  // released at a new position (the pages round the value themselves).
  function Slider(target, o) {
    var range = o.range || {};
    this.min = Number(range.min !== undefined ? range.min : 0);
    this.max = Number(range.max !== undefined ? range.max : 100);
    if (!(this.max > this.min)) this.max = this.min + 1;
    this.target = target;
    this.changeHandlers = [];
    this.tooltip = !!(o.serialization && o.serialization.lower &&
      o.serialization.lower.indexOf(window.toolTip) >= 0);
    target.classList.add('hx-slider');
    this.bar = document.createElement('div');
    this.bar.className = 'hx-bar';
    this.handle = document.createElement('div');
    this.handle.className = 'hx-handle';
    this.handle.setAttribute('role', 'slider');
    this.handle.tabIndex = 0;
    this.tip = document.createElement('div');
    this.tip.className = 'hx-tip';
    if (this.tooltip) this.handle.appendChild(this.tip);
    this.bar.appendChild(this.handle);
    target.appendChild(this.bar);
    this.set(Number(o.start !== undefined ? (Array.isArray(o.start) ? o.start[0] : o.start) : this.min));
    this.committed = this.value;
    var self = this;
    var dragging = false;
    function valueAt(clientX) {
      var r = self.bar.getBoundingClientRect();
      var f = r.width > 0 ? (clientX - r.left) / r.width : 0;
      return self.min + Math.min(1, Math.max(0, f)) * (self.max - self.min);
    }
    this.handle.addEventListener('pointerdown', function (ev) {
      dragging = true;
      self.handle.classList.add('hx-active');
      if (self.handle.setPointerCapture) {
        try { self.handle.setPointerCapture(ev.pointerId); } catch (e) { /* mouse emulation */ }
      }
      ev.preventDefault();
    });
    function move(ev) {
      if (!dragging) return;
      self.set(valueAt(ev.clientX));
      ev.preventDefault();
    }
    function release(ev) {
      if (!dragging) return;
      dragging = false;
      self.handle.classList.remove('hx-active');
      self.set(valueAt(ev.clientX));
      self.commit();
    }
    this.handle.addEventListener('pointermove', move);
    document.addEventListener('pointermove', move);
    document.addEventListener('pointerup', release);
    document.addEventListener('pointercancel', release);
    this.handle.addEventListener('keydown', function (ev) {
      var step = (self.max - self.min) / 16;
      if (ev.key === 'ArrowLeft' || ev.key === 'ArrowDown') self.set(self.value - step);
      else if (ev.key === 'ArrowRight' || ev.key === 'ArrowUp') self.set(self.value + step);
      else return;
      self.commit();
      ev.preventDefault();
    });
  }
  Slider.prototype.set = function (v) {
    if (isNaN(v)) v = this.min;
    this.value = Math.min(this.max, Math.max(this.min, v));
    var pct = (this.value - this.min) / (this.max - this.min) * 100;
    this.handle.style.left = pct + '%';
    this.tip.textContent = String(Math.round(this.value));
  };
  Slider.prototype.commit = function () {
    if (this.value === this.committed) return;
    this.committed = this.value;
    var el = this.target;
    this.changeHandlers.forEach(function (h) { h.call(el); });
  };

  /* ---- commands to the gateway --------------------------------------------------------- */
  var stats = { sent: 0, done: 0, failed: 0 };
  function request(cmd) {
    var x = new XMLHttpRequest();
    stats.sent++;
    x.open('POST', controlUrl(), true);
    x.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
    x.onloadend = function () {
      // The gateway answers some accepted commands with 404.
      if (x.status === 200 || x.status === 404) stats.done++; else stats.failed++;
      flash(x.status === 200 || x.status === 404);
      window.setTimeout(pollStatus, 400);
    };
    x.send(codePage('cmd=' + cmd));
  }
  // The gateway reads its commands in the Windows code page, as Harbix sends them; the
  // page itself is UTF-8. Characters outside the code page become "?".
  var CP1252 = { 0x20AC: 0x80, 0x201A: 0x82, 0x0192: 0x83, 0x201E: 0x84, 0x2026: 0x85, 0x2020: 0x86,
    0x2021: 0x87, 0x02C6: 0x88, 0x2030: 0x89, 0x0160: 0x8A, 0x2039: 0x8B, 0x0152: 0x8C, 0x017D: 0x8E,
    0x2018: 0x91, 0x2019: 0x92, 0x201C: 0x93, 0x201D: 0x94, 0x2022: 0x95, 0x2013: 0x96, 0x2014: 0x97,
    0x02DC: 0x98, 0x2122: 0x99, 0x0161: 0x9A, 0x203A: 0x9B, 0x0153: 0x9C, 0x017E: 0x9E, 0x0178: 0x9F };
  function codePage(text) {
    var out = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) {
      var c = text.charCodeAt(i);
      out[i] = (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) ? c : (CP1252[c] || 0x3F);
    }
    return out;
  }
  function controlUrl() {
    return (document.body && document.body.getAttribute('data-control')) || '/control';
  }
  function flash(ok) {
    var b = document.body;
    if (!b) return;
    b.classList.remove('hx-ok', 'hx-fail');
    void b.offsetWidth;
    b.classList.add(ok ? 'hx-ok' : 'hx-fail');
  }

  /* ---- live state ------------------------------------------------------------------- */
  // status.json carries the gateway's dynamic values: the 64 marker states as "0"/"1"
  // characters and the temperatures of channels 0..11.
  var DEFAULT_ON = '#FF7676', DEFAULT_OFF = '#91FFAA';
  var lastStatus = null;
  function channelOfZoneSensor(sub) {
    sub = Number(sub);
    if (sub === 11) return 0;
    if (sub === 12) return 11;
    if (sub >= 1 && sub <= 10) return sub;
    return -1;
  }
  function showMarkers(states) {
    if (typeof states !== 'string' || /[^01]/.test(states)) return;
    var cells = document.querySelectorAll('.markers td[id]');
    Array.prototype.forEach.call(cells, function (td) {
      var on = states.charAt(Number(td.id)) === '1';
      td.classList.toggle('on', on);
      td.style.backgroundColor = on ? (td.getAttribute('data-con') || DEFAULT_ON)
                                    : (td.getAttribute('data-coff') || DEFAULT_OFF);
    });
    var tds = document.querySelectorAll('td[id^="tdm"]');
    Array.prototype.forEach.call(tds, function (td) {
      var on = states.charAt(Number(td.id.substring(3))) === '1';
      var g = td.getAttribute(on ? 'data-aon' : 'data-aoff');
      if (g) td.style.backgroundImage = 'linear-gradient(' + g + ')';
      td.classList.toggle('on', on);
    });
  }
  function showTemperatures(temps) {
    if (!Array.isArray(temps)) return;
    Array.prototype.forEach.call(document.querySelectorAll('.ztemp[data-ch]'), function (el) {
      var ch = channelOfZoneSensor(el.getAttribute('data-ch'));
      var t = ch >= 0 ? temps[ch] : undefined;
      el.textContent = (t !== undefined && t !== '' && String(t).indexOf('~') < 0) ? t + ' \u00B0C' : '';
    });
  }
  function pollStatus() {
    var x = new XMLHttpRequest();
    x.open('GET', 'status.json?' + Date.now(), true);
    x.onload = function () {
      if (x.status !== 200) return;
      try {
        lastStatus = JSON.parse(x.responseText);
      } catch (e) {
        return;
      }
      showMarkers(lastStatus.markers);
      showTemperatures(lastStatus.temps);
      if (window.hxOnStatus) window.hxOnStatus(lastStatus);
    };
    x.send();
  }

  /* ---- page set-up ------------------------------------------------------------------ */
  function setUp() {
    var body = document.body;
    if (body.getAttribute('data-noanim') === '1') body.classList.add('noanim');
    var fuel = document.getElementById('fuel');
    if (body.getAttribute('data-showfuel') !== '1') {
      if (fuel) fuel.style.display = 'none';
      Array.prototype.forEach.call(document.querySelectorAll('a.fuellink'), function (a) { a.style.display = 'none'; });
    }
    Array.prototype.forEach.call(document.querySelectorAll('a.remote'), function (a) {
      if (!a.getAttribute('href') || a.getAttribute('href').indexOf('http') !== 0) a.style.display = 'none';
    });
    // Zone heads: picture, and a click folds the zone's block.
    Array.prototype.forEach.call(document.querySelectorAll('.zoneHead, .zoneHeadsub'), function (head) {
      var pic = head.getAttribute('data-pic');
      if (pic) head.style.backgroundImage = 'url("' + encodeURI(pic) + '")';
      var img = head.querySelector('img');
      if (img && !img.getAttribute('src')) img.style.display = 'none';
      head.addEventListener('click', function () {
        var block = head.nextElementSibling;
        if (block && /zoneBlock/.test(block.className)) block.classList.toggle('folded');
      });
    });
    // Marker cells that may be toggled by touch.
    Array.prototype.forEach.call(document.querySelectorAll('.markers td[id]'), function (td) {
      if (td.getAttribute('data-touch') === '1') {
        td.classList.add('touch');
        td.addEventListener('click', function () { request('typ,mka,did,' + td.id + ',acmd,3'); });
      }
    });
    setUpCameras();
    pollStatus();
    window.setInterval(pollStatus, 5000);
  }

  function setUpCameras() {
    var links = document.querySelectorAll('a[data-lightbox]');
    Array.prototype.forEach.call(links, function (a) {
      var img = a.querySelector('img.ipcam');
      if (!img) return;
      var refresh = function () { img.src = a.href + (a.href.indexOf('?') < 0 ? '?' : '&') + 't=' + Date.now(); };
      refresh();
      window.setInterval(refresh, 10000);
      a.addEventListener('click', function (ev) {
        ev.preventDefault();
        var box = document.createElement('div');
        box.className = 'hx-lightbox';
        var big = document.createElement('img');
        big.src = img.src;
        box.appendChild(big);
        box.addEventListener('click', function () { box.parentNode.removeChild(box); });
        document.body.appendChild(box);
      });
    });
  }

  window.$ = window.jQuery = $;
  window.request = request;
  window.toolTip = window.toolTip || { tooltip: true };
  window.hxStats = stats;
  window.hxPollStatus = pollStatus;
  $(setUp);
})(window, document);
