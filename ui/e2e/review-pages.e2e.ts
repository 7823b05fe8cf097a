import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { makePdfPages, pdfText } from './reviewDocs';
import {
  decide,
  EMAIL,
  exportedPath,
  highlights,
  NAME,
  page,
  row,
  rows,
  scanned,
  setUpReviewSession,
  upload,
} from './reviewSession';
import { binary, makeDocx, screenshot } from './support';

// The review on pages as viewers show them: turned and cut. The highlights come from the
// backend's character boxes and the page image from the PDF library; both must land on the
// same ink. Then the list as a way around a longer document.
setUpReviewSession();

const lines = [
  ['Client: ', { text: NAME, alt: true as const }],
  ['Contact: ', { text: EMAIL, alt: true as const }],
];
// Plain; turned a quarter and cut on every side; upside down and cut.
const turnedPdf = makePdfPages(
  [lines, lines, lines],
  [{}, { rotate: 90, cropBox: [50, 560, 450, 760] }, { rotate: 180, cropBox: [60, 600, 560, 780] }],
);

interface Measured {
  id: string;
  page: number;
  // What the page shows: the library's drawing, or the backend's picture until it comes.
  drawing: string;
  // Canvas pixels against the page's size on screen: the library's page and the backend's.
  canvas: { width: number; height: number; shownWidth: number; shownHeight: number };
  box: { x0: number; y0: number; x1: number; y1: number };
  ink: { x0: number; y0: number; x1: number; y1: number; count: number };
}

// For every highlight: its box on its page and the box of the dark pixels of the drawn page
// near it (a few pixels around it, less than the space between two words). A page showing the
// backend's picture is read from a copy of the picture's pixels.
function measureHighlights(): Promise<Measured[]> {
  return page.evaluate(() => {
    const out: Measured[] = [];
    for (const h of document.querySelectorAll<HTMLElement>('[data-testid=highlight]')) {
      const pageEl = h.closest<HTMLElement>('[data-testid=pdf-page]')!;
      const drawing = pageEl.querySelector<HTMLElement>('[data-drawing]')?.dataset.drawing ?? '';
      const picture = pageEl.querySelector<HTMLImageElement>('[data-testid=page-picture]');
      let canvas = pageEl.querySelector('canvas')!;
      let c = canvas.getBoundingClientRect();
      if (drawing === 'picture' && picture) {
        c = picture.getBoundingClientRect();
        canvas = document.createElement('canvas');
        canvas.width = picture.naturalWidth;
        canvas.height = picture.naturalHeight;
        canvas.getContext('2d')!.drawImage(picture, 0, 0);
      }
      const b = h.getBoundingClientRect();
      const box = {
        x0: b.left - c.left,
        y0: b.top - c.top,
        x1: b.right - c.left,
        y1: b.bottom - c.top,
      };
      const grow = 3;
      const x0 = Math.max(Math.floor(box.x0 - grow), 0);
      const y0 = Math.max(Math.floor(box.y0 - grow), 0);
      const w = Math.min(Math.ceil(box.x1 + grow), canvas.width) - x0;
      const hh = Math.min(Math.ceil(box.y1 + grow), canvas.height) - y0;
      const data = canvas.getContext('2d')!.getImageData(x0, y0, w, hh).data;
      const ink = { x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity, count: 0 };
      for (let y = 0; y < hh; y++) {
        for (let x = 0; x < w; x++) {
          const i = 4 * (y * w + x);
          if (data[i] + data[i + 1] + data[i + 2] > 3 * 128) continue;
          ink.count++;
          ink.x0 = Math.min(ink.x0, x0 + x);
          ink.y0 = Math.min(ink.y0, y0 + y);
          ink.x1 = Math.max(ink.x1, x0 + x + 1);
          ink.y1 = Math.max(ink.y1, y0 + y + 1);
        }
      }
      out.push({
        id: h.dataset.redactionId!,
        page: Number(pageEl.dataset.page),
        drawing,
        canvas: {
          width: canvas.width,
          height: canvas.height,
          shownWidth: c.width,
          shownHeight: c.height,
        },
        box,
        ink,
      });
    }
    return out;
  });
}

// Each highlight lies exactly over the ink of its text on the drawn page.
function expectOverInk(measured: Measured[]) {
  for (const m of measured) {
    const where = JSON.stringify(m);
    // The page is drawn at the size and turn the backend measured.
    expect(Math.abs(m.canvas.width - m.canvas.shownWidth), where).toBeLessThanOrEqual(1);
    expect(Math.abs(m.canvas.height - m.canvas.shownHeight), where).toBeLessThanOrEqual(1);
    expect(m.ink.count, where).toBeGreaterThan(50);
    // All the ink near a highlight is under it (give or take the pixel a glyph edge shades) ...
    expect(m.ink.x0, where).toBeGreaterThanOrEqual(m.box.x0 - 1.5);
    expect(m.ink.y0, where).toBeGreaterThanOrEqual(m.box.y0 - 1.5);
    expect(m.ink.x1, where).toBeLessThanOrEqual(m.box.x1 + 1.5);
    expect(m.ink.y1, where).toBeLessThanOrEqual(m.box.y1 + 1.5);
    // ... and along its line the highlight is no longer than its text by more than 2 px at
    // either end (across the line it spans the font's full height).
    const along = m.box.x1 - m.box.x0 > m.box.y1 - m.box.y0 ? 'x' : 'y';
    expect(m.ink[`${along}0`] - m.box[`${along}0`], where).toBeLessThanOrEqual(2);
    expect(m.box[`${along}1`] - m.ink[`${along}1`], where).toBeLessThanOrEqual(2);
  }
}

describe('highlights on turned and cut pages', () => {
  it('lie exactly over the ink of their text', async () => {
    await upload('turned.pdf', turnedPdf);
    await scanned(6, 'turned.pdf');
    await expect.poll(() => highlights().count()).toBe(6);
    // Text from the file's own text layer: no finding says OCR.
    expect(await page.locator('[data-testid=redaction-ocr]').count()).toBe(0);
    // Measured on the library's drawing, not on the backend's picture shown until it comes.
    await expect
      .poll(() =>
        page.locator('[data-testid=pdf-page][data-rendered=true] [data-drawing=library]').count(),
      )
      .toBe(3);
    const measured = await measureHighlights();
    expect(new Set(measured.map((m) => m.page))).toEqual(new Set([0, 1, 2]));
    expectOverInk(measured);
    // The quarter turn stands the lines on end.
    for (const m of measured.filter((x) => x.page === 1)) {
      expect(m.box.y1 - m.box.y0).toBeGreaterThan(m.box.x1 - m.box.x0);
    }
    await page.locator('[data-testid=pdf-page][data-page="1"]').scrollIntoViewIfNeeded();
    await screenshot(page, 'review-pdf-turned');
  }, 180_000);

  it("lie over the backend's picture shown before the library has opened the file", async () => {
    // The library's copy of the file is held back, so the first page shows only the picture.
    let release = () => {};
    const held = new Promise<void>((done) => (release = done));
    const original = '**/original/**';
    await page.route(original, async (route) => {
      await held;
      await route.continue();
    });
    try {
      await upload('turned-first.pdf', turnedPdf, true);
      const first = page.locator('[data-testid=pdf-page][data-page="0"]');
      await expect.poll(() => first.locator('[data-testid=highlight]').count()).toBe(2);
      expect(await first.getAttribute('data-rendered')).toBe('true');
      const measured = (await measureHighlights()).filter((m) => m.page === 0);
      expect(measured.map((m) => m.drawing)).toEqual(['picture', 'picture']);
      expectOverInk(measured);
      await screenshot(page, 'review-pdf-first-picture');
    } finally {
      release();
      // Lets the held request go on before the route is removed.
      await page.unrouteAll({ behavior: 'wait' });
    }
    await scanned(6, 'turned-first.pdf');
    await expect.poll(() => page.locator('[data-page="0"] [data-drawing=library]').count()).toBe(1);
    expect(await page.locator('[data-testid=page-picture]').count()).toBe(0);
  }, 180_000);
});

describe('the list', () => {
  it('names pages, leads to a finding and approves pending rows only', async () => {
    await upload('turned.pdf', turnedPdf, true);
    await scanned(6, 'turned.pdf');
    const names = rows().filter({ hasText: NAME });
    expect(await names.locator('[data-testid=redaction-page]').allInnerTexts()).toEqual([
      'Page 1',
      'Page 2',
      'Page 3',
    ]);

    // A row far down the document brings its highlight into view.
    const last = names.nth(2);
    const id = await last.getAttribute('data-id');
    const target = page.locator(`[data-testid=highlight][data-redaction-id="${id}"]`);
    const inView = async () => {
      const box = await target.boundingBox();
      const view = await page.locator('[data-testid=document-viewer]').boundingBox();
      return !!box && !!view && box.y >= view.y && box.y + box.height <= view.y + view.height;
    };
    expect(await inView()).toBe(false);
    await last.click();
    await expect.poll(inView).toBe(true);
    expect(await target.getAttribute('class')).toContain('highlight-flash');

    // The group's button counts what is still pending, and is off once nothing is.
    const button = page.locator('[data-category=PersonName] [data-testid=approve-category]');
    expect(await button.innerText()).toBe('Approve 3');
    await decide(row(NAME, 0), 'reject');
    await expect.poll(() => button.innerText()).toBe('Approve 2');
    await button.click();
    await expect.poll(() => button.innerText()).toBe('Approve 0');
    expect(await button.isDisabled()).toBe(true);
    expect(await names.evaluateAll((els) => els.map((e) => e.getAttribute('data-status')))).toEqual(
      ['rejected', 'approved', 'approved'],
    );
  }, 180_000);
});

// A scanned page: the same contract drawn into pictures by `veldra redact --flatten` (approving
// nothing), then opened like any file. OCR reads it; its page says so and its findings are listed.
describe('scanned pages', () => {
  it('are read by OCR, say so, list their findings and give a searchable copy', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'veldra-scan-'));
    writeFileSync(join(dir, 'contract.pdf'), makePdfPages([lines]));
    const made = spawnSync(
      binary,
      [
        'redact',
        '--categories',
        'Nothing',
        '--flatten',
        '--out',
        join(dir, 'out'),
        join(dir, 'contract.pdf'),
      ],
      { env: { ...process.env, XDG_DATA_HOME: join(dir, 'data') }, encoding: 'utf8' },
    );
    expect(made.status, made.stderr).toBe(0);
    await upload('scan.pdf', readFileSync(join(dir, 'out', 'contract_redacted.pdf')));
    await page.waitForSelector('[data-testid=document-viewer][data-settled=true]', {
      timeout: 60_000,
    });
    await expect.poll(() => page.locator('[data-testid=page-ocr]').count()).toBe(1);
    expect(await page.locator('[data-testid=page-no-text]').count()).toBe(0);
    await expect.poll(() => row(EMAIL).count()).toBe(1);
    // Every finding of a scan was read by OCR, and says so with the engine's confidence.
    const badges = page.locator('[data-testid=redaction-ocr]');
    expect(await badges.count()).toBe(await page.locator('[data-testid=redaction-row]').count());
    const badge = row(EMAIL).locator('[data-testid=redaction-ocr]');
    expect(await badge.textContent()).toBe('OCR');
    expect(await badge.getAttribute('title')).toMatch(
      /^Read by OCR from the page image \(\d+% sure\)$/,
    );
    await screenshot(page, 'review-scanned-page');

    // A searchable copy: the words read on the scan that were not removed are text again,
    // the approved ones are not.
    await page.locator('[data-testid=approve-all]').click();
    await expect.poll(() => row(EMAIL).getAttribute('data-status')).toBe('approved');
    const text = pdfText(await exportedPath({ searchable: true })).replace(/\s+/g, ' ');
    expect(text).toContain('Client:');
    expect(text).toContain('Contact:');
    for (const hidden of ['Smith', 'smith@', 'example.com']) expect(text).not.toContain(hidden);
    rmSync(dir, { recursive: true, force: true });
  });

  // A DOCX whose body is a pasted picture and nothing else: nothing on it could be looked at,
  // and the review says so instead of showing a clean document.
  it('say so for a DOCX that is only a pasted picture', async () => {
    const picture =
      '<w:p><w:r><w:drawing><a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">' +
      '<a:graphicData><a:blip r:embed="rId5" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"/>' +
      '</a:graphicData></a:graphic></w:drawing></w:r></w:p>';
    await upload(
      'pasted.docx',
      makeDocx([], {
        'word/document.xml': `<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>${picture}</w:body></w:document>`,
      }),
    );
    await scanned(0, 'pasted.docx');
    expect(await page.locator('[data-testid=pages-without-text]').innerText()).toContain(
      '1 page without text',
    );
    expect(await page.locator('[data-testid=sidebar-no-text]').innerText()).toContain(
      'The document shows only pictures',
    );
  });
});
