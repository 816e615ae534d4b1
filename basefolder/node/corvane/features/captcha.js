'use strict';
// CAPTCHA: a challenge on the forms whose option asks for one, once the project enables the
// extension "CAPTCHA" (basefolder/extensions/captcha.xml): the login, registration, password
// recovery and change-password pages, and the add and edit pages of a table. The site draws the
// challenge itself (Data/Captcha.cs) and checks the answer on the server before anything else
// the post does; without the extension a set option gives a warning and the page has none.

const EXTENSION = 'captcha';
// The account pages' options, by the page (model.security says which pages the site has).
const PAGES = [
  ['login', 'LoginPageCaptcha', s => s.enabled],
  ['register', 'RegPageCaptcha', s => Boolean(s.register)],
  ['changePassword', 'ChangePwdCaptcha', s => s.changePassword],
  ['forgotPassword', 'ForgotPwdCaptcha', s => s.recovery],
];

// Whether the project enables the extension (the script lists the enabled ones only).
function enabled(script) {
  return script.list('extensions').some(e => e.text('Name').trim().toLowerCase() === EXTENSION);
}

function site(model, { script, project, skipped }) {
  const on = enabled(script);
  const s = model.security;
  const pages = {};
  for (const [page, key, has] of PAGES) {
    if (!s.enabled || !project.bool(key, false)) continue;
    if (!on) skipped.push(`${key}: no enabled extension provides a CAPTCHA; the page is generated without one.`);
    else if (has(s)) pages[page] = true;
  }
  // The table's own options (read with its other page options, features/list.js); list.js warns
  // of them without the extension.
  if (!on) for (const obj of model.objects) obj.captcha = { add: false, edit: false };
  model.captcha = { pages, used: Object.keys(pages).length > 0 || model.objects.some(o => o.captcha.add || o.captcha.edit) };
}

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [
    { template: 'project/captcha/Captcha.cs.eta', output: 'Data/Captcha.cs' },
    { template: 'project/captcha/Captcha.cshtml.eta', output: 'Pages/Captcha.cshtml' },
    { template: 'project/captcha/Captcha.cshtml.cs.eta', output: 'Pages/Captcha.cshtml.cs' },
  ],
  object: [],
};
const slots = {
  'add.post.start': ['/object/captcha/_check', { mode: 'add' }],
  'edit.post.start': ['/object/captcha/_check', { mode: 'edit' }],
  'add.form': ['/object/captcha/_form', { mode: 'add' }],
  'edit.form': ['/object/captcha/_form', { mode: 'edit' }],
  'program.services': '/project/captcha/_services',
};

module.exports = { order: 85, outputs, slots, site, enabled };
