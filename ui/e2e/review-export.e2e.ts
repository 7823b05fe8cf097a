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
// sentence and the rejected phone number still are. The flat PDF has no text layer, so it is
// read the way a person would: rendered with pdftoppm and read with tesseract (what is kept is
// matched with an allowance for a misread character or two; what is hidden must not show at
// all).
setUpReviewSession();

describe('PDF export', () => {
  it('hides every approved text in both styles', async () => {
    await upload('contract.pdf', pdfFixture);
    await scanned(4, 'contract.pdf');
    await decide(row(PHONE), 'reject');
    await redactByHand(MANUAL);
    await expect.poll(() => row(MANUAL).count()).toBe(1);
    await page.locator('[data-testid=approve-all]').click();
    await expect.poll(() => row(EMAIL).getAttribute('data-status')).toBe('approved');

    for (const style of ['black_bar', 'text_replace']) {
      await page.evaluate((s) => localStorage.setItem('veldra_redaction_style', s), style);
      const path = await exportedPath();
      expect(path).toMatch(/\/clean\/[0-9a-f-]{36}\/contract_redacted( \(\d+\))?\.pdf$/);
      expect(pdfText(path).trim()).toBe('');
      const seen = ocrPdf(path);
      for (const kept of [CONTROL, PHONE, 'Second page of the agreement.']) {
        expect(ocrReads(seen, kept), `${kept} in ${seen}`).toBe(true);
      }
      for (const hidden of ['Smith', 'smith@', 'orchid']) expect(seen).not.toContain(hidden);
      if (style === 'text_replace') expect(ocrReads(seen, '[REDACTED')).toBe(true);
    }
    await screenshot(page, 'review-pdf-exported');
  }, 180_000);
});

describe('DOCX export', () => {
  it('writes a copy in which no part holds an approved text', async () => {
    await upload('lease.docx', docxFixture);
    await scanned(4, 'lease.docx');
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
