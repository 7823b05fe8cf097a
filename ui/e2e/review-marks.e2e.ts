import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { makePdfPages, pdfText } from './reviewDocs';
import { CONTROL, page, row, setUpReviewSession, upload } from './reviewSession';
import { binary, screenshot } from './support';

// Marks made by hand: words chosen by a drag over the page, snapped to whole words and redacted
// as the category picked for them; and an area drawn over a scanned page that has no text at
// all. Each is approved at once and gone from the exported copy, its neighbours kept.
setUpReviewSession();

const settled = () =>
  page.waitForSelector('[data-testid=document-viewer][data-settled=true]', { timeout: 60_000 });

// The clean copy from the dialog in the label style; the toast names its path.
async function exportLabelled(): Promise<string> {
  await page.locator('[data-testid=export-clean]').click();
  const dialog = page.locator('[data-testid=export-dialog]');
  await dialog.locator('[data-testid=export-text_replace]').check();
  await dialog.locator('[data-testid=export-confirm]').click();
  await page.waitForSelector('[data-testid=export-toast], [data-testid=export-error]', {
    timeout: 60_000,
  });
  expect(await page.locator('[data-testid=export-error]').count()).toBe(0);
  expect(await page.locator('[data-testid=toast-checked]').innerText()).toBe(
    'Checked: no approved text remains',
  );
  return page.locator('[data-testid=export-path]').innerText();
}

// The first page of a PDF as grey levels, one pixel per point.
function greyPage(path: string): {
  width: number;
  height: number;
  at: (x: number, y: number) => number;
} {
  const dir = mkdtempSync(join(tmpdir(), 'veldra-pixels-'));
  try {
    execFileSync('pdftoppm', ['-r', '72', '-gray', '-f', '1', '-l', '1', path, join(dir, 'p')]);
    const pgm = readFileSync(join(dir, 'p-1.pgm'));
    // "P5\n<width> <height>\n255\n" then one byte a pixel.
    const header = pgm.subarray(0, 40).toString('latin1').split(/\s+/);
    const [width, height] = [Number(header[1]), Number(header[2])];
    const start = pgm.length - width * height;
    return { width, height, at: (x, y) => pgm[start + y * width + x] };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The share of a box's pixels (points from the top-left) in the grey of the drawn blocks.
function greyShare(
  pixels: ReturnType<typeof greyPage>,
  box: { x0: number; y0: number; x1: number; y1: number },
): number {
  let grey = 0;
  let all = 0;
  for (let y = box.y0 + 3; y < box.y1 - 3; y++) {
    for (let x = box.x0 + 3; x < box.x1 - 3; x++) {
      const v = pixels.at(x, y);
      if (v >= 140 && v <= 165) grey++;
      all++;
    }
  }
  return grey / all;
}

describe('marks made by hand', () => {
  it('marks the words a drag passes over, as the chosen category, and removes them', async () => {
    await upload('words.pdf', makePdfPages([[['Project code: orchid lake river']], [[CONTROL]]]));
    await settled();
    await page.locator('[data-testid=advanced-toggle]').click();
    await page.waitForSelector('.text-layer-run');
    // The drag starts inside "orchid" and ends inside "lake": the mark takes both whole words.
    const run = (word: string) => page.locator('.text-layer-run', { hasText: word }).first();
    const from = (await run('orchid').boundingBox())!;
    const to = (await run('lake').boundingBox())!;
    await page.mouse.move(from.x + from.width * 0.4, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(to.x + to.width * 0.3, to.y + to.height / 2, { steps: 8 });
    await page.mouse.up();
    const popup = page.locator('[data-testid=selection-popup]');
    await popup.waitFor();
    expect(await popup.innerText()).toContain('“orchid lake”');
    // The page shows the whole words the mark takes, not only the letters dragged over.
    const preview = (await page.locator('[data-testid=mark-preview]').first().boundingBox())!;
    expect(Math.abs(preview.x - from.x)).toBeLessThan(2);
    // The drag ended a third into "lake"; the mark ends where the word does (its layer's run
    // also holds the space after it).
    expect(preview.x + preview.width).toBeGreaterThan(to.x + to.width * 0.7);
    expect(preview.x + preview.width).toBeLessThan(to.x + to.width + 1);
    await popup.locator('[data-testid=mark-category]').selectOption('CaseNumber');
    await screenshot(page, 'review-mark-words');
    await popup.locator('[data-testid=mark-redact]').click();

    const mark = row('orchid lake');
    await expect.poll(() => mark.getAttribute('data-status')).toBe('approved');
    expect(await mark.innerText()).toContain('→ [CASE]');
    expect(
      await page.locator('[data-category=CaseNumber] [data-testid=redaction-row]').count(),
    ).toBe(1);

    // The next mark starts at the category last used.
    const river = (await run('river').boundingBox())!;
    await page.mouse.move(river.x + 2, river.y + river.height / 2);
    await page.mouse.down();
    await page.mouse.move(river.x + river.width - 2, river.y + river.height / 2, { steps: 4 });
    await page.mouse.up();
    await popup.waitFor();
    expect(await popup.locator('[data-testid=mark-category]').inputValue()).toBe('CaseNumber');
    await popup.getByRole('button', { name: 'Close' }).click();
    await page.locator('[data-testid=advanced-toggle]').click();

    const path = await exportLabelled();
    const text = pdfText(path).replace(/\s+/g, ' ');
    for (const gone of ['orchid', 'lake']) expect(text).not.toContain(gone);
    for (const kept of ['Project code:', 'river', '[CASE]', CONTROL]) expect(text).toContain(kept);

    // In a browser the toast offers the copy as a download, the very file the export wrote.
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.locator('[data-testid=download-clean]').click(),
    ]);
    expect(download.suggestedFilename()).toBe('words_redacted.pdf');
    expect(readFileSync((await download.path())!).equals(readFileSync(path))).toBe(true);
  }, 180_000);

  it('flags a scanned page without text and removes an area drawn on it', async () => {
    // Two grey blocks, as a signature and a stamp on a scan: ink, but no text to find.
    const blockA = { x0: 100, y0: 232, x1: 250, y1: 292 };
    const blockB = { x0: 350, y0: 232, x1: 500, y1: 292 };
    const drawing = '0.6 g 100 500 150 60 re f 350 500 150 60 re f';
    const dir = mkdtempSync(join(tmpdir(), 'veldra-scan-'));
    writeFileSync(join(dir, 'signed.pdf'), makePdfPages([[]], [{ drawing }]));
    const made = spawnSync(
      binary,
      [
        'redact',
        '--categories',
        'Nothing',
        '--flatten',
        '--out',
        join(dir, 'out'),
        join(dir, 'signed.pdf'),
      ],
      { env: { ...process.env, XDG_DATA_HOME: join(dir, 'data') }, encoding: 'utf8' },
    );
    expect(made.status, made.stderr).toBe(0);
    await upload('signed.pdf', readFileSync(join(dir, 'out', 'signed_redacted.pdf')));
    rmSync(dir, { recursive: true, force: true });
    await settled();

    // The page, the list and the document's summary all say there is no text to find.
    const warning = page.locator('[data-testid=page-no-text]');
    await expect.poll(() => warning.count()).toBe(1);
    expect(await warning.innerText()).toContain('No text on this page: mark areas by hand');
    expect(await page.locator('[data-testid=sidebar-no-text]').innerText()).toContain('Page 1');
    expect(await page.locator('[data-testid=pages-without-text]').innerText()).toContain(
      '1 page without text',
    );

    await page.locator('[data-testid=mark-area]').click();
    const sheet = page.locator('[data-page="0"]');
    await page.locator('[data-testid=area-layer]').waitFor();
    const box = (await sheet.boundingBox())!;
    const scale = box.width / 612;
    const at = (x: number, y: number) => [box.x + x * scale, box.y + y * scale] as const;
    await page.mouse.move(...at(blockA.x0 - 8, blockA.y0 - 8));
    await page.mouse.down();
    await page.mouse.move(...at(blockA.x1 + 8, blockA.y1 + 8), { steps: 10 });
    await page.mouse.up();
    const popup = page.locator('[data-testid=selection-popup]');
    await popup.waitFor();
    await popup.locator('[data-testid=mark-category]').selectOption('PersonName');
    await screenshot(page, 'review-mark-area');
    await popup.locator('[data-testid=mark-redact]').click();

    const mark = row('Area on page 1');
    await expect.poll(() => mark.getAttribute('data-status')).toBe('approved');
    await expect.poll(() => page.locator('[data-testid=highlight]').count()).toBe(1);

    const path = await exportLabelled();
    const pixels = greyPage(path);
    // What is left of block A is the white box and the edges of its label's letters.
    expect(greyShare(pixels, blockA)).toBeLessThan(0.1);
    expect(greyShare(pixels, blockB)).toBeGreaterThan(0.9);
  }, 180_000);
});
