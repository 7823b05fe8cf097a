// Writes the licence texts of the npm packages the interface bundle may carry: every package
// that ui/package-lock.json installs for the interface itself (not for its tools or tests, and
// not the optional native ones that only run under Node), with each licence file the package
// holds, PDF.js's standard font licences included.
//
// usage: node tools/interface_licences.mjs <ui folder> <output file>
import { readdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';

const [ui, output] = process.argv.slice(2);
const lock = JSON.parse(readFileSync(join(ui, 'package-lock.json'), 'utf8'));
const licenceFile = /^(licen[cs]e|copying|notice)([._-].*)?$/i;

const sections = [];
for (const [path, entry] of Object.entries(lock.packages)) {
  if (!path.startsWith('node_modules/') || entry.dev || entry.devOptional || entry.optional) {
    continue;
  }
  const name = path.slice(path.lastIndexOf('node_modules/') + 'node_modules/'.length);
  const folder = join(ui, path);
  const texts = [];
  for (const dir of [folder, join(folder, 'standard_fonts')]) {
    if (!existsSync(dir)) continue;
    for (const file of readdirSync(dir).sort()) {
      if (licenceFile.test(file)) texts.push(readFileSync(join(dir, file), 'utf8').trim());
    }
  }
  if (texts.length === 0) {
    console.error(`no licence file in ${folder}; is the interface installed?`);
    process.exit(1);
  }
  sections.push(`${name} ${entry.version} (${entry.license})\n\n${texts.join('\n\n')}`);
}
const rule = '\n\n' + '-'.repeat(78) + '\n\n';
writeFileSync(output, sections.join(rule) + '\n');
