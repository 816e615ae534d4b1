'use strict';
// Draws the page's charts with Chart.js: each canvas holds its settings as JSON (data-chart) and
// the address of its data (data-source, an address of this site), which answers JSON.
(function () {
  function colour(hex, alpha) {
    const n = parseInt(hex.slice(1), 16);
    return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
  }

  async function draw(canvas) {
    const o = JSON.parse(canvas.dataset.chart);
    const source = new URL(canvas.dataset.source, window.location.href);
    if (source.origin !== window.location.origin) return;
    const response = await fetch(source, { headers: { Accept: 'application/json' }, credentials: 'same-origin' });
    if (!response.ok) return;
    const data = await response.json();
    const alpha = Math.max(0.05, o.alpha);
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
      const value = o.horizontal ? 'x' : 'y', category = o.horizontal ? 'y' : 'x';
      scales[category] = { stacked: o.stacked, title: { display: Boolean(o.xTitle), text: o.xTitle } };
      scales[value] = { stacked: o.stacked, beginAtZero: true, title: { display: Boolean(o.yTitles[0]), text: o.yTitles[0] } };
      if (o.dualY) scales.y1 = { position: 'right', beginAtZero: true, grid: { drawOnChartArea: false }, title: { display: Boolean(o.yTitles[1]), text: o.yTitles[1] } };
    }
    canvas.style.backgroundColor = o.background;
    new window.Chart(canvas, {
      type: o.type,
      data: { labels: data.labels, datasets },
      options: {
        responsive: false,
        animation: false,
        indexAxis: o.horizontal ? 'y' : 'x',
        scales,
        plugins: { title: { display: Boolean(o.title), text: o.title }, legend: { display: o.round || datasets.length > 1 } },
        onClick: (event, elements) => {
          // A drill-down: the detail report of the category clicked, an address of this site.
          if (!data.links || !elements.length) return;
          const link = data.links[elements[0].index];
          if (typeof link === 'string' && link.startsWith('/') && !link.startsWith('//')) window.location.href = link;
        },
      },
    });
  }

  document.querySelectorAll('canvas[data-chart]').forEach(canvas => {
    draw(canvas).catch(e => console.warn('chart', e));
  });
})();
