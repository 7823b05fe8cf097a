import { describe, expect, it } from 'vitest';
import { docxPartsText, ocrPdf, ocrReads, pdfText } from './reviewDocs';
import {
  CONTROL,
  decide,
  docxFixture,
  EMAIL,
  exportedPath,
  MANUAL,
  NAME,
  page,
  pdfFixture,
  PHONE,
  redactByHand,
  row,
  scanned,
  upload,
  setUpReviewSession,
} from './reviewSession';
import { screenshot } from './support';

// The clean copies: after each export nothing approved may be readable, while the control
// sentence and the rejected phone number still are. The default copy keeps its text layer, so
// what is kept is read from it exactly; what is hidden must be found neither in it nor by OCR of
// the rendered pages. The flattened copy has no text layer at all. OCR proves well that a text
// is gone; that a text is still there it can show only approximately (a kept sentence is looked
// for with an allowance of a misread character or two), so no long number is read back by OCR.
setUpReviewSession();

const HIDDEN = ['Smith', 'smith@', 'orchid'];
const KEPT = [CONTROL, PHONE, 'Second page of the agreement.'];

describe('PDF export', () => {
  it('removes every approved text and keeps the rest, text kept or flattened', async () => {
    await upload('contract.pdf', pdfFixture);
    await scanned(4, 'contract.pdf');
    await decide(row(PHONE), 'reject');
    await redactByHand(MANUAL);
    await expect.poll(() => row(MANUAL).count()).toBe(1);
    await page.locator('[data-testid=approve-all]').click();
    await expect.poll(() => row(EMAIL).getAttribute('data-status')).toBe('approved');

    // The dialog offers the copy with its text by default; cancelling it exports nothing.
    await page.locator('[data-testid=export-clean]').click();
    expect(await page.locator('[data-testid=export-text-kept]').isChecked()).toBe(true);
    await screenshot(page, 'review-export-dialog');
    await page.locator('[data-testid=export-cancel]').click();
    expect(await page.locator('[data-testid=export-dialog]').count()).toBe(0);

    // The default copy, in both styles.
    for (const style of ['black_bar', 'text_replace'] as const) {
      const path = await exportedPath({ style });
      expect(path).toMatch(/\/clean\/[0-9a-f-]{36}\/contract_redacted( \(\d+\))?\.pdf$/);
      const text = pdfText(path).replace(/\s+/g, ' ');
      for (const kept of KEPT) expect(text).toContain(kept);
      const seen = ocrPdf(path);
      for (const hidden of HIDDEN) {
        expect(text).not.toContain(hidden);
        expect(seen).not.toContain(hidden);
      }
      expect(ocrReads(seen, CONTROL), seen).toBe(true);
      // Labels in the interface's language, read from the text layer (no OCR of short words).
      if (style === 'text_replace') expect(text).toContain('[NAME]');
    }
    await screenshot(page, 'review-pdf-exported');

    const flat = await exportedPath({ flattened: true, style: 'black_bar' });
    expect(flat).toMatch(/contract_redacted \(3\)\.pdf$/);
    expect(pdfText(flat).trim()).toBe('');
    const seen = ocrPdf(flat);
    for (const kept of [CONTROL, 'Second page of the agreement.']) {
      expect(ocrReads(seen, kept), `${kept} in ${seen}`).toBe(true);
    }
    for (const hidden of HIDDEN) expect(seen).not.toContain(hidden);
  }, 180_000);
});

describe('DOCX export', () => {
  it('writes a copy in which no part holds an approved text', async () => {
    await upload('lease.docx', docxFixture);
    await scanned(6, 'lease.docx');
    await decide(row(PHONE), 'reject');
    await page.locator('[data-testid=approve-all]').click();
    await expect.poll(() => row(NAME, 1).getAttribute('data-status')).toBe('approved');

    const path = await exportedPath();
    expect(path).toMatch(/\/clean\/[0-9a-f-]{36}\/lease_redacted\.docx$/);
    const { raw, text } = docxPartsText(path);
    expect(text).toContain(CONTROL);
    expect(text).toContain(PHONE);
    for (const hidden of [NAME, EMAIL, 'Smith']) {
      expect(raw).not.toContain(hidden);
      expect(text).not.toContain(hidden);
    }
  }, 180_000);
});
