'use strict';
// Draws the page's charts with Chart.js: each canvas holds its settings as JSON (data-chart), the
// project's own Chart.js options as JSON (data-settings: { "options.indexAxis": "y" }) and the
// address of its data (data-source, an address of this site), which answers JSON.
(function () {
  const NAME = /^[A-Za-z_$][A-Za-z0-9_$]*$/;
  // Each of the project's options into the configuration, over the page's own: the name is the
  // path of object members, each made an object of its own where it is not one; a name that
  // reaches a prototype is not taken.
  function apply(config, settings) {
    Object.keys(settings).forEach(name => {
      const parts = name.split('.');
      if (parts[0] !== 'options' || parts.some(p => !NAME.test(p) || p === '__proto__' || p === 'prototype' || p === 'constructor')) return;
      let node = config;
      parts.slice(0, -1).forEach(p => {
        if (!Object.prototype.hasOwnProperty.call(node, p) || typeof node[p] !== 'object' || node[p] === null) node[p] = {};
        node = node[p];
      });
      node[parts[parts.length - 1]] = settings[name];
    });
    return config;
  }

  function colour(hex, alpha) {
    const n = parseInt(hex.slice(1), 16);
    return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
  }

  // A drill-down: the detail report of the category clicked, an address of this site.
  function drill(data, index) {
    const link = data.links && data.links[index];
    if (typeof link === 'string' && link.startsWith('/') && !link.startsWith('//')) window.location.href = link;
  }

  async function draw(canvas) {
    const o = JSON.parse(canvas.dataset.chart);
    const settings = JSON.parse(canvas.dataset.settings || '{}');
    const source = new URL(canvas.dataset.source, window.location.href);
    if (source.origin !== window.location.origin) return;
    const response = await fetch(source, { headers: { Accept: 'application/json' }, credentials: 'same-origin' });
    if (!response.ok) return;
    const data = await response.json();
    const alpha = Math.max(0.05, o.alpha);
    if (o.candlestick) return candles(canvas, o, data, alpha, settings);
    // The axis the categories lie along: the type's, else the project's choice.
    const indexAxis = settings['options.indexAxis'] === 'y' || settings['options.indexAxis'] === 'x' ? settings['options.indexAxis'] : o.horizontal ? 'y' : 'x';
    const datasets = data.datasets.map((d, i) => {
      const c = o.palette[i % o.palette.length];
      const render = d.render === 'area' ? 'line' : d.render;
      const set = {
        label: d.label,
        data: d.data,
        borderColor: o.round ? '#FFFFFF' : colour(c, 1),
        backgroundColor: o.round ? d.data.map((_, j) => colour(o.palette[j % o.palette.length], alpha)) : colour(c, alpha),
        borderWidth: 1,
        fill: o.fill || d.render === 'area',
      };
      if (render) set.type = render;
      if (o.dualY) set.yAxisID = d.axis === 'y1' ? 'y1' : 'y';
      return set;
    });
    const scales = {};
    if (!o.round) {
      const value = indexAxis === 'y' ? 'x' : 'y', category = indexAxis;
      scales[category] = { stacked: o.stacked, title: { display: Boolean(o.xTitle), text: o.xTitle } };
      scales[value] = { stacked: o.stacked, beginAtZero: true, title: { display: Boolean(o.yTitles[0]), text: o.yTitles[0] } };
      if (o.dualY) scales.y1 = { position: 'right', beginAtZero: true, grid: { drawOnChartArea: false }, title: { display: Boolean(o.yTitles[1]), text: o.yTitles[1] } };
    }
    canvas.style.backgroundColor = o.background;
    new window.Chart(canvas, apply({
      type: o.type,
      data: { labels: data.labels, datasets },
      options: {
        responsive: false,
        animation: false,
        indexAxis,
        scales,
        plugins: { title: { display: Boolean(o.title), text: o.title }, legend: { display: o.round || datasets.length > 1 } },
        onClick: (event, elements) => { if (elements.length) drill(data, elements[0].index); },
      },
    }, settings));
  }

  // A candlestick chart: its four series (open, high, low, close) are one candle per category,
  // along a time axis when the categories are dates; rising candles in the palette's first
  // colour, falling ones in its second.
  function candles(canvas, o, data, alpha, settings) {
    const [open, high, low, close] = data.datasets.map(d => d.data);
    const at = i => (o.time ? Date.parse(data.keys[i]) : i);
    const points = data.labels.map((_, i) => ({ x: at(i), o: open[i], h: high[i], l: low[i], c: close[i], i }))
      .filter(p => Number.isFinite(p.x) && [p.o, p.h, p.l, p.c].every(v => typeof v === 'number'));
    const up = o.palette[0], down = o.palette[1 % o.palette.length];
    canvas.style.backgroundColor = o.background;
    new window.Chart(canvas, apply({
      type: 'candlestick',
      data: {
        labels: o.time ? undefined : data.labels,
        datasets: [{
          label: o.title, data: points,
          backgroundColors: { up: colour(up, alpha), down: colour(down, alpha), unchanged: colour(up, alpha) },
          borderColors: { up: colour(up, 1), down: colour(down, 1), unchanged: colour(up, 1) },
        }],
      },
      options: {
        responsive: false,
        animation: false,
        scales: {
          x: o.time ? { type: 'timeseries', title: { display: Boolean(o.xTitle), text: o.xTitle } }
            : { type: 'category', labels: data.labels, title: { display: Boolean(o.xTitle), text: o.xTitle } },
          y: { title: { display: Boolean(o.yTitles[0]), text: o.yTitles[0] } },
        },
        plugins: {
          title: { display: Boolean(o.title), text: o.title }, legend: { display: false },
          tooltip: { callbacks: { title: items => (items.length ? data.labels[items[0].raw.i] : '') } },
        },
        onClick: (event, elements) => { if (elements.length) drill(data, points[elements[0].index].i); },
      },
    }, settings));
  }

  document.querySelectorAll('canvas[data-chart]').forEach(canvas => {
    draw(canvas).catch(e => console.warn('chart', e));
  });
})();
