import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'vitest';
import { type Line, makePdfPages } from './reviewDocs';
import { openFresh, outputDir, serverAndBrowserPerFile } from './support';

// Times a 50-page contract through the review in Chromium against `veldra serve`: from choosing
// the file to every page laid out and scanned, from reopening it (stored findings, no scan),
// and from confirming the export to the finished clean copy (default: text kept). Prints the figures; asserts nothing about
// them.

const PAGES = 50;

function contractPage(n: number): Line[] {
  const lines: Line[] = [[`Clause ${n}. Obligations of the parties`]];
  for (let i = 0; i < 28; i++) {
    if (i % 7 === 0) lines.push(['Signed for the client by ', { text: 'Maria Souza', alt: true }]);
    else if (i % 7 === 3)
      lines.push([
        `Notices to maria.souza${n}@example.com or 555-01${String(n).padStart(2, '0')}-${1000 + i}`,
      ]);
    else
      lines.push([`${n}.${i} The supplier shall deliver the services described in schedule ${i}.`]);
  }
  return lines;
}

const session = serverAndBrowserPerFile();

it(`times a ${PAGES}-page PDF`, async () => {
  const { page } = session.browser();
  const pdf = makePdfPages(Array.from({ length: PAGES }, (_, i) => contractPage(i + 1)));
  await openFresh(page, session.server().url);
  const settled = '[data-testid=document-viewer][data-settled=true]';

  const t0 = performance.now();
  await page.locator('[data-testid=file-input]').setInputFiles({
    name: 'long-contract.pdf',
    mimeType: 'application/pdf',
    buffer: pdf,
  });
  await page.waitForSelector(settled, { timeout: 300_000 });
  const scanMs = performance.now() - t0;
  const findings = await page.locator('[data-testid=redaction-row]').count();

  await page.locator('nav [data-nav=upload]').click();
  const t1 = performance.now();
  await page.locator('nav [data-nav=review]').click();
  await page.waitForSelector(settled, { timeout: 300_000 });
  const reopenMs = performance.now() - t1;

  await page.locator('[data-testid=approve-all]').click();
  await page.waitForSelector('[data-testid=export-clean]:not([disabled])');
  await page.locator('[data-testid=export-clean]').click();
  const t2 = performance.now();
  await page.locator('[data-testid=export-confirm]').click();
  await page.waitForSelector('[data-testid=export-toast], [data-testid=export-error]', {
    timeout: 300_000,
  });
  const exportMs = performance.now() - t2;
  const exportError = await page.locator('[data-testid=export-error]').allInnerTexts();

  const report =
    `${PAGES}-page PDF, ${findings} findings\n` +
    `open to all pages laid out and scanned: ${(scanMs / 1000).toFixed(2)} s\n` +
    `reopen to all pages laid out (stored findings): ${(reopenMs / 1000).toFixed(2)} s\n` +
    (exportError.length
      ? `export failed: ${exportError.join(' ')}\n`
      : `export to finished clean copy (text kept): ${(exportMs / 1000).toFixed(2)} s\n`);
  writeFileSync(join(outputDir, 'review-timing.txt'), report);
  console.log(report);
}, 900_000);
