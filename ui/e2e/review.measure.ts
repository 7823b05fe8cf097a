import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'vitest';
import { type Line, makePdfPages } from './reviewDocs';
import { openFresh, outputDir, serverAndBrowserPerFile } from './support';

// Times a 300-page contract through the review in Chromium against `veldra serve`: from choosing
// the file to its first page drawn and to every finding listed (the scan included), the same
// when it is opened again (stored findings, no scan), and from confirming the export to the
// finished clean copy (default: text kept). Prints the figures; asserts nothing about them.

const PAGES = Number(process.env.VELDRA_MEASURE_PAGES ?? 300);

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

  const firstDrawn = '[data-testid=pdf-page][data-page="0"][data-rendered=true]';
  const rows = page.locator('[data-testid=redaction-row]');
  // From now: the first page drawn, then every finding listed once the view has settled.
  const open = async (start: () => Promise<void>) => {
    const t = performance.now();
    await start();
    // Looked for at every frame: a selector wait, once its first tries miss, looks again only
    // every half second, which would add up to that much to a figure meant to be under one.
    await page.waitForFunction((s) => document.querySelector(s) !== null, firstDrawn, {
      polling: 'raf',
      timeout: 600_000,
    });
    const first = performance.now() - t;
    await page.waitForSelector(settled, { timeout: 600_000 });
    await rows.first().waitFor({ timeout: 600_000 });
    const all = performance.now() - t;
    // The list draws its rows a batch at a time; the counts name them all.
    const total = await page.locator('[data-testid=sidebar-counts] span').first().innerText();
    return { first, all, findings: parseInt(total, 10) };
  };

  const scanned = await open(() =>
    page.locator('[data-testid=file-input]').setInputFiles({
      name: 'long-contract.pdf',
      mimeType: 'application/pdf',
      buffer: pdf,
    }),
  );
  await page.locator('nav [data-nav=upload]').click();
  const reopened = await open(() => page.locator('nav [data-nav=review]').click());
  // Pages whose model was read, of all the pages: only those near the view.
  const read = await page.locator('[data-testid=pdf-page][data-model=true]').count();

  await page.locator('[data-testid=approve-all]').click();
  await page.waitForSelector('[data-testid=export-clean]:not([disabled])');
  await page.locator('[data-testid=export-clean]').click();
  const t2 = performance.now();
  await page.locator('[data-testid=export-confirm]').click();
  await page.waitForSelector('[data-testid=export-toast], [data-testid=export-error]', {
    timeout: 900_000,
  });
  const exportMs = performance.now() - t2;
  const exportError = await page.locator('[data-testid=export-error]').allInnerTexts();

  const s = (ms: number) => `${(ms / 1000).toFixed(2)} s`;
  const report =
    `${PAGES}-page PDF, ${scanned.findings} findings\n` +
    `first open (scan included): first page drawn ${s(scanned.first)}, ` +
    `all findings listed ${s(scanned.all)}\n` +
    `opened again (stored findings): first page drawn ${s(reopened.first)}, ` +
    `all findings listed ${s(reopened.all)}; page models read: ${read} of ${PAGES}\n` +
    (exportError.length
      ? `export failed: ${exportError.join(' ')}\n`
      : `export to finished clean copy (text kept, all approved): ${s(exportMs)}\n`);
  writeFileSync(join(outputDir, 'review-timing.txt'), report);
  console.log(report);
}, 3_600_000);
