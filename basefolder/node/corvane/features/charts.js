'use strict';
// Charts of summary and crosstab reports, drawn by Chart.js: each chart's data comes from a
// GROUP BY of the report's rows (the list's search, the report's filter and the user's own-rows
// condition, as parameters), as JSON from its page; its settings reach the page as JSON in a
// data attribute, never as script.
const { aggregate } = require('./reports');
const { typed } = require('./codepoints');

// The chart types by id: Chart.js's type, bars along the y axis, stacked, several series, a
// combination of series drawn each its own way, two y axes.
const TYPES = {
  1001: { type: 'bar' }, 1004: { type: 'bar', horizontal: true }, 1005: { type: 'pie', round: true },
  1002: { type: 'line' }, 1003: { type: 'line', fill: true }, 1006: { type: 'doughnut', round: true },
  2001: { type: 'bar', multi: true }, 2002: { type: 'line', multi: true }, 2003: { type: 'line', fill: true, multi: true },
  2004: { type: 'bar', horizontal: true, multi: true },
  3001: { type: 'bar', stacked: true, multi: true }, 3003: { type: 'line', fill: true, stacked: true, multi: true },
  3004: { type: 'bar', horizontal: true, stacked: true, multi: true },
  4001: { type: 'bar', multi: true, combination: true }, 4021: { type: 'bar', stacked: true, multi: true, combination: true },
  4031: { type: 'bar', multi: true, combination: true, dualY: true },
  // Offered by no type list, but a stored type of its own: open, high, low and close per category.
  5099: { type: 'candlestick', candlestick: true },
};
const POSITIONS = { 1: 'top', 2: 'left', 3: 'right', 4: 'bottom' };
const RENDER = { column: 'bar', bar: 'bar', line: 'line', area: 'area' };
const DEFAULT_PALETTE = ['#4E79A7', '#F28E2B', '#E15759', '#76B7B2', '#59A14F', '#EDC948', '#B07AA1', '#FF9DA7', '#9C755F', '#BAB0AC'];
const NUMERIC = ['int', 'long', 'float', 'double', 'decimal'];
const COLOUR = /^#[0-9A-Fa-f]{6}$/;
const DATES = ['date', 'datetime', 'datetimeoffset'];
// A candle of several rows of a category: the extremes of its highs and lows, the mean of its
// opens and closes (no aggregate of every kind takes a group's first or last row); a missing
// price is left out, never taken as 0.
const CANDLE = ['AVG', 'MAX', 'MIN', 'AVG'];

const split = text => String(text).split(/\|\|?|,/).map(s => s.trim());

// A chart setting's name: option names of Chart.js's configuration under "options", joined by
// "."; none that reaches an object's prototype.
const SETTING = /^options(\.(?!(?:__proto__|prototype|constructor)(?:\.|$))[A-Za-z_$][A-Za-z0-9_$]*)+$/;

function object(obj, o, ctx) {
  obj.charts = [];
  if (!obj.report || !(obj.report.summary || obj.report.crosstab)) return;
  const warn = line => obj.report.warnings.push(`${obj.name}: ${line}`);
  const q = obj.d.q;
  const byName = n => obj.fields.find(f => f.name.toLowerCase() === String(n).toLowerCase());
  const files = o.list('Files').filter(e => e.has('Chart') && e.text('FileId').toLowerCase() === 'rptchart');
  const routes = new Set(Object.values(obj.pages).map(p => p.route.toLowerCase()));
  o.list('Charts').forEach((c, index) => {
    const name = c.text('Name');
    const where = `chart ${name}`;
    const file = files.find(e => e.text('Chart').toLowerCase() === name.toLowerCase());
    const m = file && /^([A-Za-z][A-Za-z0-9_]*)\.cshtml$/.exec(file.text('Name'));
    const t = TYPES[c.num('Type', 1001)];
    if (!t) return warn(`${where}: its type ${c.text('Type')} is not drawn by this template; it is left out.`);
    const x = byName(c.text('XFieldName'));
    if (!x) return warn(`${where}: its category field "${c.text('XFieldName')}" is no field of the report; it is left out.`);
    const seriesPerField = t.combination || (t.multi && c.num('SeriesType', 0) === 1);
    const yNames = t.candlestick ? [0, 1, 2, 3].map(i => split(c.text('YFieldName'))[i] || '')
      : seriesPerField ? split(c.text('YFieldName')).filter(Boolean) : [split(c.text('YFieldName'))[0] || ''];
    const ys = yNames.map(byName);
    const lost = yNames.filter((n, i) => !ys[i]);
    if (t.candlestick && lost.length) return warn(`${where}: its open, high, low and close fields "${yNames.join('|')}" are not all fields of the report; it is left out.`);
    if (t.candlestick && ys.some(y => !NUMERIC.includes(y.type))) return warn(`${where}: its open, high, low and close fields must be numbers; it is left out.`);
    const nameField = t.candlestick && c.text('XNameFieldName').trim() ? byName(c.text('XNameFieldName').trim()) : null;
    if (t.candlestick && c.text('XNameFieldName').trim() && !nameField) warn(`${where}: its name field "${c.text('XNameFieldName').trim()}" is no field of the report; the categories name the candles.`);
    if (lost.length || !ys.length) return warn(`${where}: its value field${lost.length > 1 ? 's' : ''} ${lost.map(n => `"${n}"`).join(', ') || '(none)'} ${lost.length > 1 ? 'are' : 'is'} no field of the report; it is left out.`);
    const series = t.multi && !seriesPerField ? byName(c.text('SeriesFieldName')) : null;
    if (t.multi && !seriesPerField && !series) return warn(`${where}: its series field "${c.text('SeriesFieldName')}" is no field of the report; it is left out.`);
    let fn = c.text('SummaryFunction', 'SUM').trim().toUpperCase();
    if (!['SUM', 'AVG', 'MIN', 'MAX', 'COUNT'].includes(fn)) fn = 'SUM';
    if (ys.some(y => !NUMERIC.includes(y.type)) && fn !== 'COUNT') {
      warn(`${where}: ${fn} needs numeric value fields; the chart counts instead.`);
      fn = 'COUNT';
    }
    if (!m) return warn(`${where}: the plan names no chart page for it; it is left out.`);
    if (routes.has(m[1].toLowerCase())) return warn(`${where}: its page ${m[1]} is the name of another page of the report; it is left out.`);
    routes.add(m[1].toLowerCase());
    const renders = split(c.text('SeriesRenderAs')).map(s => RENDER[s.toLowerCase()] || '');
    const axes = split(c.text('SeriesYAxis')).map(s => (/^s/i.test(s) ? 'y1' : 'y'));
    const palette = split(c.text('ColorPalette')).filter(s => COLOUR.test(s));
    const chart = {
      index, name,
      caption: c.text('Caption') || name,
      page: { id: 'rptchart', file: m[0], route: m[1], written: (file.num('Flags', 1) & 1) !== 0 },
      path: `/${obj.cls}/${m[1]}`,
      show: c.bool('Show', true),
      position: POSITIONS[c.num('Position', 4)] || 'bottom',
      width: Math.min(4000, Math.max(50, Math.trunc(c.num('Width', 550)) || 550)),
      height: Math.min(4000, Math.max(50, Math.trunc(c.num('Height', 440)) || 440)),
      sortType: Math.max(0, Math.min(5, Math.trunc(c.num('SortType', 0)) || 0)),
      // The categories drawn first, in this order (as labelled, letter case ignored).
      sequence: split(c.text('SortSeq')).filter(Boolean),
      stored: c.obj('Settings').value || {},
      x, series, nameField,
      seriesOrder: /^desc$/i.test(c.text('SeriesFieldOrder').trim()) ? 'DESC' : 'ASC',
      values: ys.map((y, i) => ({
        field: y, alias: `y${i}`, sql: t.candlestick ? aggregate(CANDLE[i], q(y.name), false, false) : aggregate(fn, q(y.name), NUMERIC.includes(y.type), false),
        render: t.combination ? renders[i] || (i === 0 ? 'bar' : 'line') : '',
        axis: t.dualY ? axes[i] || (i === 0 ? 'y' : 'y1') : 'y',
      })),
      fn,
      options: {
        type: t.type, horizontal: Boolean(t.horizontal), stacked: Boolean(t.stacked), fill: Boolean(t.fill),
        round: Boolean(t.round), dualY: Boolean(t.dualY),
        candlestick: Boolean(t.candlestick), time: Boolean(t.candlestick) && DATES.includes(x.type),
        palette: palette.length ? palette : DEFAULT_PALETTE,
        alpha: Math.max(0, Math.min(100, Math.trunc(c.num('Alpha', 50)))) / 100,
        background: COLOUR.test(c.text('BgColor').trim()) ? c.text('BgColor').trim() : '#FFFFFF',
      },
      xCaption: c.text('XCaption'), yCaptions: split(c.text('YCaption')),
      // A dual-Y chart's axis titles of their own, over the parts of the Y axis title.
      axisCaptions: [c.text('PrimaryYCaption').trim(), c.text('SecondaryYCaption').trim()],
      drill: null,
    };
    // A drill-down from the category: the detail report gets the category's value.
    const detail = c.text('DetailReport').trim();
    if (detail) chart.drill = { report: detail, sources: split(c.text('DrilldownSourceFields')), targets: split(c.text('DrilldownTargetFields')) };
    obj.charts.push(chart);
  });
  obj.pageSets = obj.pageSets || {};
  obj.pageSets.rptchart = obj.charts.map(c => ({ ...c.page, chart: c }));
}

// The chart settings the project may store per chart (the Charts tab's Advanced page), by
// name in lower case; a declaration whose name is no option name is reported and left out.
function declarations(script, skipped) {
  const decls = new Map();
  for (const d of script.list('chartSettings')) {
    const name = d.text('Name').trim();
    if (!SETTING.test(name)) {
      skipped.push(`the chart setting "${name}" is no option name of Chart.js; charts leave it out.`);
      continue;
    }
    if (decls.has(name.toLowerCase())) continue;
    const bound = key => (typeof d.raw(key) === 'number' ? d.raw(key) : null);
    decls.set(name.toLowerCase(), {
      Name: name, Type: d.text('Type').toUpperCase(), Default: '',
      options: d.text('Option').split(',').map(x => x.trim()).filter(Boolean), min: bound('Min'), max: bound('Max'),
    });
  }
  return decls;
}

// A chart's stored settings as Chart.js takes them ({ "options.indexAxis": "y" }), each of its
// declared type; a value that does not fit its declaration is reported and left out.
function chartSettings(c, decls, warn) {
  const settings = {};
  for (const [name, value] of Object.entries(c.stored)) {
    if (value === null || value === undefined || value === '') continue;
    const d = decls.get(name.toLowerCase());
    if (!d) {
      warn(`its setting "${name}" is no chart setting of the base folder's extensions/chartjs.xml; it is left out.`);
      continue;
    }
    const text = String(value).trim();
    let v = null, what = '';
    if (d.options.length) {
      v = d.options.find(x => x.toLowerCase() === text.toLowerCase()) || null;
      what = `one of ${d.options.join(', ')}`;
    } else if (d.Type === 'BOOLEAN') {
      v = typeof value === 'boolean' || /^(true|false|-?1|0)$/i.test(text) ? typed(d, value) : null;
      what = 'a check box value';
    } else if (d.Type === 'COLOR') {
      // Stored as six hexadecimal digits, with or without "#".
      v = typed(d, /^[0-9a-f]{6}$/i.test(text) ? '#' + text : text);
      what = 'a colour';
    } else {
      v = typed(d, value);
      const number = ['INTEGER', 'DOUBLE', 'FLOAT'].includes(d.Type);
      what = number ? `a number${d.min !== null || d.max !== null ? ` from ${d.min ?? '-'} to ${d.max ?? '-'}` : ''}` : 'a text';
      if (number && v !== null && ((d.min !== null && v < d.min) || (d.max !== null && v > d.max))) v = null;
    }
    if (v === null) warn(`its setting "${d.Name}" holds "${text}", which is not ${what}; it is left out.`);
    else settings[d.Name] = v;
  }
  return settings;
}

// Captions of the charts per language, the drill-down targets, the charts' own settings, and
// the charts in the menu.
function site(model, ctx) {
  const decls = declarations(ctx.script, model.skipped);
  for (const o of model.objects) {
    for (const c of o.charts || []) {
      c.settings = chartSettings(c, decls, line => model.skipped.push(`${o.name}: chart ${c.name}: ${line}`));
      const caption = (property, base) => model.chartCaption(o, c.name, property, base);
      c.captionKey = caption('ChartCaption', c.caption);
      c.xCaptionKey = caption('ChartXAxisName', c.xCaption || c.x.caption);
      const y = caption('ChartYAxisName', c.yCaptions[0] || c.values[0].field.caption);
      // A dual-Y chart's first axis has a title of its own, else the Y axis title.
      c.yCaptionKeys = [c.options.dualY ? caption('ChartPYAxisName', c.axisCaptions[0] || (l => model.captions[y][l.id])) : y,
        caption('ChartSYAxisName', c.axisCaptions[1] || c.yCaptions[1] || (c.values[1] ? c.values[1].field.caption : ''))];
      c.seriesCaptionKeys = c.values.map(v => v.field.captionKey);
      if (c.drill) {
        const target = (model.reports || []).find(r => r.name.toLowerCase() === c.drill.report.toLowerCase());
        const pairs = [];
        if (target) c.drill.sources.forEach((s, i) => {
          const to = target.report.parameters.find(p => p.name.toLowerCase() === String(c.drill.targets[i] || '').toLowerCase());
          if (to && s.toLowerCase() === c.x.name.toLowerCase()) pairs.push({ from: c.x, to });
        });
        c.drillLink = target && pairs.length ? { target, pairs } : null;
        if (!c.drillLink) model.skipped.push(`${o.name}: chart ${c.name}: its drill-down names no parameter field of a generated report for its category; the chart links nowhere.`);
      }
    }
  }
  // The financial charts' scripts go only to the sites that draw a candlestick.
  model.candlesticks = model.objects.some(o => (o.charts || []).some(c => c.options.candlestick));
  const project = ctx.script.obj('project');
  model.chartsInMenu = project.bool('ChartsInMenu', true);
}

// A project menu item "report|chart" opens that chart, while the project puts charts in the menu;
// it shows to those who may list the report.
require('./menu').targets.push((url, model, script) => {
  if (!script.obj('project').bool('ChartsInMenu', true)) return null;
  for (const obj of model.objects)
    for (const chart of obj.charts || [])
      if (`${obj.name}|${chart.name}`.toLowerCase() === url.toLowerCase()) return { href: '~' + chart.path, obj, chart, table: obj.name };
  return null;
});

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [
    { template: 'project/charts/Charts.cs.eta', output: 'Data/Charts.cs' },
    { template: 'project/charts/ChartDefinition.cs.eta', output: 'Data/ChartDefinition.cs' },
    { template: 'project/charts/ChartData.cs.eta', output: 'Data/ChartData.cs' },
    { module: 'chart.js/dist/chart.umd.min.js', output: 'wwwroot/lib/chart.js/chart.umd.min.js' },
    { module: 'chartjs-adapter-date-fns/dist/chartjs-adapter-date-fns.bundle.min.js', output: 'wwwroot/lib/chartjs-adapter-date-fns/chartjs-adapter-date-fns.bundle.min.js', when: 'candlesticks' },
    { module: 'chartjs-chart-financial/dist/chartjs-chart-financial.min.js', output: 'wwwroot/lib/chartjs-chart-financial/chartjs-chart-financial.min.js', when: 'candlesticks' },
    { copy: 'project/charts/charts.js', output: 'wwwroot/js/charts.js' },
  ],
  object: [
    { page: 'rptchart', template: 'object/charts/Chart.cshtml.eta', output: 'Pages/<%= it.obj.cls %>/<%= it.page.file %>' },
    { page: 'rptchart', template: 'object/charts/Chart.cshtml.cs.eta', output: 'Pages/<%= it.obj.cls %>/<%= it.page.file %>.cs' },
  ],
};
const slots = {
  'table.queries': '/object/charts/_sql',
  'list.body': '/object/charts/_list',
};

module.exports = { order: 100, outputs, slots, object, site, TYPES };
