// The template's slots and files: what each feature declares of its own, and how a page renders
// the slots the features fill.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/testsupport.h"
#include "site/sitesupport.h"

using namespace sitetest;

namespace {

// Every slot a feature fills is rendered by a page of the default template, every partial and
// file a feature names is in it, and no page still includes a feature's partial by hand: a slot
// name or a path mistyped in a feature's module is caught here, not by a site that lacks a part.
TEST(GeneratorTemplate, EveryFeatureFillsSlotsThePagesRenderWithItsOwnFiles) {
  const QString check = R"JS(
const fs = require('fs'), path = require('path');
const [folder, templates] = process.argv.slice(1);
const t = require(path.join(folder, 'template.js')).read(templates);
const { FEATURES } = require(path.join(folder, 'features'));
const pages = [];
const walk = d => fs.readdirSync(d, { withFileTypes: true }).forEach(e => {
  const f = path.join(d, e.name);
  if (e.isDirectory()) walk(f); else if (f.endsWith('.eta')) pages.push(f);
});
walk(templates);
const rendered = new Set(), problems = [];
for (const f of pages) {
  const text = fs.readFileSync(f, 'utf8'), rel = path.relative(templates, f);
  for (const m of text.matchAll(/slot\('([^']+)'/g)) rendered.add(m[1]);
  // The core's pages and partials (the template's top folders) name no feature's partial.
  if (!rel.includes('/') || /^(object|project)\/[^/]+$/.test(rel))
    for (const m of text.matchAll(/include\('\/(?:object|project)\/([a-z]+)\//g)) problems.push(`${rel} includes a partial of ${m[1]}`);
}
for (const [name, parts] of t.slots) {
  if (!rendered.has(name)) problems.push(`no page renders the slot ${name}`);
  for (const [partial] of parts) if (!fs.existsSync(path.join(templates, partial + '.eta'))) problems.push(`${name}: no ${partial}`);
}
for (const e of [...t.project, ...t.object])
  if ((e.template || e.copy) && !fs.existsSync(path.join(templates, e.template || e.copy))) problems.push(`no ${e.template || e.copy}`);
// A feature's files are in its own folders.
for (const f of FEATURES) {
  const own = p => p.startsWith(`object/${f.name}/`) || p.startsWith(`project/${f.name}/`);
  for (const e of [...((f.outputs || {}).project || []), ...((f.outputs || {}).object || [])])
    if ((e.template || e.copy) && !own(e.template || e.copy)) problems.push(`${f.name} writes ${e.template || e.copy}`);
  for (const m of JSON.stringify(f.slots || {}).matchAll(/"\/(?:object|project)\/([^/"]+)\/[^"]*"/g))
    if (m[1] !== f.name) problems.push(`${f.name} fills a slot with ${m[0]}`);
}
console.log(problems.join('\n') || 'ok');
console.log(`${t.slots.size} slots`);
)JS";
  const Outcome r = RunProgram("node", {"-e", check, QFileInfo(GeneratorScript()).absolutePath(), TemplateFolder()});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList lines = r.out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
  EXPECT_EQ(lines[0], "ok");
  EXPECT_GT(lines[1].section(' ', 0, 0).toInt(), 30) << "the features declare their slots";
}

// A page's slot renders the partials of the features the template holds (by its folders), each
// with the page's data and the members the feature adds; a slot no feature fills renders
// nothing, and a template without a feature's folders writes none of its files.
TEST(GeneratorTemplate, APageRendersTheSlotsOfTheFeaturesTheTemplateHolds) {
  QTemporaryDir dir;
  const QString tpl = dir.path() + "/tpl";
  QDir().mkpath(tpl + "/project/captions");
  testsupport::WriteAll(tpl + "/manifest.json", R"({ "project": [
    { "template": "page.eta", "output": "page.txt" }
  ], "object": [] })");
  testsupport::WriteAll(tpl + "/page.eta",
                        "[<%~ slot('layout.meta') %>|<%~ slot('layout.brand', { mark: 'M' }) %>|<%~ slot('list.toolbar') %>|"
                        "<%~ slot('no.such') %>]");
  testsupport::WriteAll(tpl + "/project/captions/_icon.eta", "icon <%= it.project.ns %>");
  testsupport::WriteAll(tpl + "/project/captions/_brand.eta", "brand <%= it.mark %> <%= it.obj === null %>");
  const QJsonObject demo = DemoScript(dir.path());
  QJsonObject script = demo;
  QJsonObject project = script["project"].toObject();
  project["TemplateFolder"] = tpl;
  script["project"] = project;
  testsupport::WriteAll(dir.path() + "/script.json", QJsonDocument(script).toJson());
  const Outcome r = Generate(dir.path() + "/script.json");
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_EQ(testsupport::ReadAll(dir.path() + "/site/page.txt"), "[icon Demo|brand M true||]");
  // Only the manifest's file and the log: the features whose folders the template lacks (the
  // menu's Menu.cs, the list's modal.js, ...) write nothing.
  EXPECT_EQ(QDir(dir.path() + "/site").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
            (QStringList{"Corvane.log", "page.txt"}));
}

}  // namespace
