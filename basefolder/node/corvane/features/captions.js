'use strict';
const fs = require('fs');
const path = require('path');
// Captions and phrases: the site's languages, every caption of the project, object, field and
// menu item per language, and the template's phrases per language.

// The site's languages: the script's, with multi-language only the default one. A phrase a
// language lacks is the default language's; captions fall back to the object's own setting.
function languages(script, project, skipped) {
  let all = script.list('languages')
    .filter(l => l.text('LanguageId'))
    .map(l => ({
      id: l.text('LanguageId'), file: l.text('Id'), name: l.text('Name') || l.text('LanguageId'),
      isDefault: l.bool('Default', false),
      phrases: l.tree('Phrases', 0),
      captions: lowerKeys(l.tree('Captions', 3)),
    }));
  // One entry per language id.
  all = all.filter((l, i) => all.findIndex(m => m.id.toLowerCase() === l.id.toLowerCase()) === i);
  if (all.length === 0) {
    skipped.push('the script names no language; the pages show the template\'s English phrases.');
    all = [{ id: 'en', file: '', name: 'English', isDefault: true, phrases: {}, captions: {} }];
  }
  const dflt = all.find(l => l.isDefault) || all[0];
  const multi = project.bool('MultiLanguage', false) && all.length > 1;
  return { list: multi ? all : [dflt], dflt, multi };
}

// Captions by lower-cased names: the component matches object, field and menu names ignoring case.
function lowerKeys(v, depth = 0) {
  const r = {};
  for (const [k, x] of Object.entries(v)) r[depth === 0 ? k : k.toLowerCase()] = typeof x === 'object' ? lowerKeys(x, depth + 1) : x;
  return r;
}
function captionOf(lang, path, property) {
  let v = lang.captions;
  for (let i = 0; i <= path.length && v; i++) {
    const p = i < path.length ? path[i] : property;
    v = typeof v === 'object' ? v[String(p).toLowerCase()] : undefined;
  }
  return typeof v === 'string' && v ? v : null;
}

// The field's title on the add and edit forms (its caption when it has none).
function field(field, f) {
  field.title = f.text('Title');
}

// Sets model.languages, model.captions and model.phrases; ctx.caption(key, base, path, property)
// adds a caption for the features after this one (the menu's items, user values), and
// model.chartCaption(obj, chart, property, base) one of a chart. A base may be a function of the
// language (its fallback when the language keeps no text of its own).
function site(model, ctx) {
  const { script, project, skipped } = ctx;
  const langs = languages(script, project, skipped);
  // Every caption of the site by key, with its text per language.
  const captions = {};
  const caption = (key, base, path, property) => {
    const texts = (captions[key] = {});
    for (const l of langs.list) texts[l.id] = captionOf(l, path, property) ?? (typeof base === 'function' ? base(l) : base);
    return key;
  };
  // A caption only where the project has a text for it in some language, else null.
  const optional = (key, base, path, property) =>
    base || langs.list.some(l => captionOf(l, path, property)) ? caption(key, base, path, property) : null;
  caption('p:title', model.project.title, ['project'], 'BodyTitle');
  if (model.project.footer) caption('p:footer', model.project.footer, ['project'], 'FooterText');
  for (const o of model.objects) {
    o.captionKey = caption('t:' + o.cls, o.caption, ['tables', o.name], 'TblCaption');
    for (const f of o.fields) {
      const at = ['fields', o.name, f.name];
      f.captionKey = caption(`f:${o.cls}.${f.prop}`, f.caption, at, 'FldCaption');
      f.titleKey = caption(`ft:${o.cls}.${f.prop}`, l => f.title || captions[f.captionKey][l.id], at, 'FldTitle');
      // Texts that are empty where the project has none: the phrase (or nothing) stands then.
      f.errorKey = optional(`fe:${o.cls}.${f.prop}`, f.check ? f.check.message : '', at, 'FldErrMsg');
      f.altKey = optional(`fa:${o.cls}.${f.prop}`, f.show ? f.show.alt : '', at, 'FldAlt');
    }
    // The labels of a multi-page form's pages the project translates (by page number): none
    // where no language keeps a caption of the object.
    o.pageLabelKeys = {};
    const table = o.name.toLowerCase();
    const kept = langs.list.some(l => {
      const tables = l.captions.tables;
      return tables && typeof tables === 'object' && tables[table] && typeof tables[table] === 'object';
    });
    for (let n = 1; kept && n <= o.fields.length; n++) {
      const key = optional(`tp:${o.cls}.${n}`, '', ['tables', o.name], 'TblPageCaption' + n);
      if (key) o.pageLabelKeys[n] = key;
    }
  }
  model.chartCaption = (obj, chart, property, base) =>
    caption(`c:${obj.cls}.${chart}.${property}`, base, ['charts', obj.name, chart], property);
  // A phrase a language lacks is the default language's, else the template's own English one.
  const own = ctx.templatePhrases || {};
  const phraseIds = new Set(Object.keys(own));
  for (const l of langs.list) for (const id of Object.keys(l.phrases)) phraseIds.add(id);
  for (const id of Object.keys(langs.dflt.phrases)) phraseIds.add(id);
  const phrases = {};
  for (const id of phraseIds) {
    phrases[id] = {};
    for (const l of langs.list) phrases[id][l.id] = l.phrases[id] ?? langs.dflt.phrases[id] ?? own[id] ?? id;
  }
  Object.assign(model, { languages: langs, captions, phrases });
  ctx.caption = caption;
  // What the project keeps for a property in each of the site's languages (null where nothing),
  // in the order of model.languages.list: for texts that are no captions (a lookup's display
  // field per language).
  ctx.translations = (path, property) => langs.list.map(l => captionOf(l, path, property));
  model.brand = brand(model, project);
  // The C# text of a field's check message: the project's error message in the visitor's
  // language, else the phrase (a C# expression) that names what is wrong.
  model.fieldMessage = (f, phrase) => f.errorKey ? `Texts.CaptionOr(${model.cs(f.errorKey)}, ${phrase})` : phrase;
  model.pageLabel = (obj, page) => {
    const key = obj.pageLabelKeys[page.no];
    return key ? `@(Texts.CaptionOr(${model.cs(key)}, ${model.cs(page.label)}))` : model.rz(page.label);
  };
}

// The header of every page: the logo (an image file, copied into wwwroot/images), the site icon
// (an .ico file, copied as wwwroot/favicon.ico), the link of the brand (http, https or a path of
// the site) and the start page the home page sends visitors to (a generated object). A file is
// the one the project names: absolute, or relative to the project folder without "..".
function brand(model, project) {
  const projectFolder = project.text('ProjectFile') ? path.dirname(project.text('ProjectFile')) : '';
  const file = (value, extensions) => {
    const v = String(value || '').trim().replace(/\\/g, '/');
    if (!v) return '';
    if (!extensions.test(v) || v.split('/').includes('..') || (!path.isAbsolute(v) && !projectFolder)) {
      model.skipped.push(`"${v}" is no image file of the project; it is left out.`);
      return '';
    }
    const full = path.isAbsolute(v) ? v : path.join(projectFolder, v);
    if (!fs.existsSync(full) || !fs.statSync(full).isFile()) {
      model.skipped.push(`the file ${full} does not exist; it is left out.`);
      return '';
    }
    return full;
  };
  model.copies = model.copies || [];
  const b = { logo: '', icon: '', href: '~/', start: '' };
  const logo = file(project.text('HeaderSiteLogo'), /\.(bmp|gif|jpe?g|png)$/i);
  if (logo) {
    const name = path.basename(logo).replace(/[^A-Za-z0-9_.-]/g, '_');
    model.copies.push({ from: logo, to: 'wwwroot/images/' + name });
    b.logo = '~/images/' + name;
  }
  const icon = file(project.text('SiteIcon'), /\.ico$/i);
  if (icon) {
    model.copies.push({ from: icon, to: 'wwwroot/favicon.ico' });
    b.icon = '~/favicon.ico';
  }
  const href = project.text('BrandHref').trim();
  if (href && /^(https?:\/\/\S+|\/(?![\/\\])\S*)$/i.test(href)) b.href = href;
  else if (href) model.skipped.push(`the brand link "${href}" is neither an http(s) address nor a path of the site; the brand links the home page.`);
  const start = project.text('StartPage').trim().replace(/\.cshtml$/i, '').toLowerCase();
  if (start) {
    const o = model.objects.find(x => x.href && [x.name, x.cls, x.cls + '/' + x.pages.list.route, x.cls + x.pages.list.route]
      .some(n => n.toLowerCase() === start));
    if (o) b.start = o.href;
    else model.skipped.push(`the start page "${project.text('StartPage')}" is no generated page; the home page stays the start page.`);
  }
  return b;
}

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [],
  object: [],
};
const slots = {
  'texts.members': '/project/captions/_tables',
  'program.languages': '/project/captions/_program',
  'layout.meta': '/project/captions/_icon',
  'layout.brand': '/project/captions/_brand',
};

module.exports = { order: 10, outputs, slots, field, site };
