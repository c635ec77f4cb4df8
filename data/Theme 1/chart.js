/* Temperature chart: collects the channel values of each status poll and draws the
 * course of the enabled channels since the page was opened. */
(function (window, document) {
  'use strict';
  var COLORS = ['#d62728', '#1f77b4', '#2ca02c', '#ff7f0e', '#9467bd', '#8c564b',
                '#e377c2', '#7f7f7f', '#bcbd22', '#17becf', '#393b79', '#637939'];
  var MAX_POINTS = 720;
  var series = [];
  for (var i = 0; i < 12; i++) series.push([]);

  function number(v) {
    if (v === undefined || v === null) return NaN;
    var s = String(v).replace(',', '.');
    return s.indexOf('~') >= 0 || s === '' ? NaN : parseFloat(s);
  }

  function draw() {
    var canvas = document.getElementById('tchart');
    if (!canvas || !canvas.getContext) return;
    var ctx = canvas.getContext('2d');
    var w = canvas.width, h = canvas.height;
    ctx.clearRect(0, 0, w, h);
    var lo = Infinity, hi = -Infinity, n = 0;
    series.forEach(function (s) {
      s.forEach(function (v) { lo = Math.min(lo, v); hi = Math.max(hi, v); });
      n = Math.max(n, s.length);
    });
    ctx.strokeStyle = '#bbb';
    ctx.strokeRect(0.5, 0.5, w - 1, h - 1);
    if (n === 0) return;
    if (hi - lo < 2) { lo -= 1; hi += 1; }
    ctx.fillStyle = '#666';
    ctx.font = '11px sans-serif';
    ctx.fillText(hi.toFixed(1) + ' \u00B0C', 4, 12);
    ctx.fillText(lo.toFixed(1) + ' \u00B0C', 4, h - 4);
    series.forEach(function (s, ch) {
      if (s.length === 0) return;
      ctx.strokeStyle = COLORS[ch];
      ctx.lineWidth = 2;
      ctx.beginPath();
      s.forEach(function (v, k) {
        var x = n > 1 ? k * (w - 1) / (n - 1) : w / 2;
        var y = h - 1 - (v - lo) / (hi - lo) * (h - 1);
        if (k === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
      });
      ctx.stroke();
    });
  }

  function add(values) {
    values.forEach(function (v, ch) {
      var t = number(v);
      if (ch >= 12 || isNaN(t)) return;
      series[ch].push(t);
      if (series[ch].length > MAX_POINTS) series[ch].shift();
    });
    draw();
  }

  window.hxOnStatus = function (status) {
    if (!status || !Array.isArray(status.temps)) return;
    add(status.temps);
    Array.prototype.forEach.call(document.querySelectorAll('.channels tr[data-ch]'), function (tr) {
      var ch = Number(tr.getAttribute('data-ch'));
      var t = number(status.temps[ch]);
      var cell = tr.querySelector('.chv');
      if (cell) cell.textContent = isNaN(t) ? '' : t.toFixed(1) + ' \u00B0C';
    });
  };

  document.addEventListener('DOMContentLoaded', function () {
    // The values the gateway put into the page when it served it.
    var initial = [];
    Array.prototype.forEach.call(document.querySelectorAll('.channels tr[data-ch]'), function (tr, k) {
      var cell = tr.querySelector('.chv');
      var lb = tr.querySelector('.chlb');
      if (lb) lb.style.color = COLORS[k % 12];
      initial[Number(tr.getAttribute('data-ch'))] = cell ? cell.textContent : '';
      if (cell && isNaN(number(cell.textContent))) cell.textContent = '';
    });
    add(initial);
  });
})(window, document);
