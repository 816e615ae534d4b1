'use strict';
// Custom files: pages of the site with no table behind them (report objects of type "custom").
// The page's content is the project's custom template "Content" of the file; it stands inside
// the site's layout when the file's "Use layout" (IncludeCommonFiles) is ticked, else alone as
// the whole response. Its right is its object's list right, like any object's main page; its
// Page_Load and Page_Render events run as on every page (codepoints.js).

function object(obj, o) {
  if (obj.kind !== 'custom' || !obj.pages.custom) return;
  obj.customFile = { layout: o.bool('IncludeCommonFiles', true) };
  obj.href = '~/' + obj.cls + (obj.pages.custom.route === 'Index' ? '' : '/' + obj.pages.custom.route);
}

// The files the feature writes and the slots of the pages it fills (template.js).
const outputs = {
  project: [],
  object: [
    { page: 'custom', template: 'object/customfiles/Custom.cshtml.eta', output: 'Pages/<%= it.obj.cls %>/<%= it.page.file %>' },
    { page: 'custom', template: 'object/customfiles/Custom.cshtml.cs.eta', output: 'Pages/<%= it.obj.cls %>/<%= it.page.file %>.cs' },
  ],
};

module.exports = { order: 125, outputs, slots: {}, object };
