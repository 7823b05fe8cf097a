import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  clearScanTexts,
  counts,
  decide,
  docxFixture,
  EMAIL,
  highlights,
  MANUAL,
  NAME,
  nameHighlightTops,
  page,
  pdfFixture,
  PHONE,
  redactByHand,
  reopenFromHistory,
  row,
  rows,
  scanned,
  scanTexts,
  statuses,
  upload,
  setUpReviewSession,
} from './reviewSession';
import { screenshot } from './support';

// Review through `veldra serve` in Chromium: the scan with its progress, the highlights of two
// findings of one name at their own places, every decision, a manual redaction, and reopening
// a document without scanning it again.
setUpReviewSession();

describe('PDF review', () => {
  it('scans with progress and records every decision', async () => {
    await upload('contract.pdf', pdfFixture);
    await scanned(4, 'contract.pdf');
    const shown = await scanTexts();
    expect(shown.length).toBeGreaterThan(0);
    for (const text of shown) {
      expect(text).toMatch(/^(Scanning for PII|Reading pages)\.\.\.( \([12]\/2\))?$/);
    }
    expect(await page.locator('[data-testid=pdf-page]').count()).toBe(2);
    expect(await page.locator('[data-testid=page-info]').innerText()).toBe(
      '2 pages | 4 PII detected',
    );
    expect(await counts()).toBe('4 total 4 pending 0 approved 0 rejected');

    // Both findings of the name are drawn, each over its own line.
    await expect.poll(() => highlights().count()).toBe(4);
    expect(new Set(await nameHighlightTops()).size).toBe(2);
    await screenshot(page, 'review-pdf-scanned');

    // Rejecting the phone removes its highlight at once.
    await decide(row(PHONE), 'reject');
    await expect.poll(() => highlights().count()).toBe(3);
    // Enter stores the edited replacement and approves the row; Escape changes nothing.
    await row(EMAIL).locator('[data-action=edit]').click();
    const input = page.locator('[data-testid=replacement-input]');
    await input.fill('[EMAIL HIDDEN]');
    await input.press('Enter');
    await expect.poll(() => row(EMAIL).getAttribute('data-status')).toBe('approved');
    expect(await row(EMAIL).innerText()).toContain('→ [EMAIL HIDDEN]');
    await row(NAME).locator('[data-action=edit]').click();
    await input.fill('nothing');
    await input.press('Escape');
    expect(await row(NAME).getAttribute('data-status')).toBe('pending');
    expect(await row(NAME).innerText()).not.toContain('nothing');
    // The category button counts the pending rows of its group and approves them.
    const names = page.locator('[data-category=PersonName] [data-testid=approve-category]');
    expect(await names.innerText()).toBe('Approve 2');
    await names.click();
    // The list is grouped by category: the two names, then the e-mail, then the phone.
    await expect.poll(statuses).toEqual(['approved', 'approved', 'approved', 'rejected']);

    // A mark made by hand is approved at once, labelled by its category in the export.
    await redactByHand(MANUAL);
    await expect.poll(() => rows().count()).toBe(5);
    expect(await row(MANUAL).getAttribute('data-status')).toBe('approved');
    expect(await row(MANUAL).innerText()).toContain('→ [NAME]');
    await expect.poll(() => highlights().count()).toBe(4);
    await expect.poll(counts).toBe('5 total 0 pending 4 approved 1 rejected');
    expect(await page.locator('[data-testid=approve-all]').isDisabled()).toBe(true);

    // Leaving the review and coming back, or opening the document from the history, shows the
    // stored findings without scanning again.
    await clearScanTexts();
    await page.locator('nav [data-nav=upload]').click();
    await page.locator('nav [data-nav=review]').click();
    await scanned(5, 'contract.pdf');
    await reopenFromHistory('contract.pdf');
    await scanned(5, 'contract.pdf');
    expect(await scanTexts()).toEqual([]);
    expect(await statuses()).toEqual(['approved', 'approved', 'approved', 'approved', 'rejected']);
    await expect.poll(() => highlights().count()).toBe(4);
  }, 180_000);
});

describe('a PDF that needs a password', () => {
  it('fails, asks for the password, refuses a wrong one and opens with the right one', async () => {
    const password = 'orchid-7731';
    const dir = mkdtempSync(join(tmpdir(), 'veldra-locked-'));
    try {
      const plain = join(dir, 'plain.pdf');
      const locked = join(dir, 'locked.pdf');
      writeFileSync(plain, pdfFixture);
      execFileSync('qpdf', ['--encrypt', password, 'owner-4410', '256', '--', plain, locked]);
      await upload('locked.pdf', readFileSync(locked));
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    const form = page.locator('[data-testid=password-form]');
    const message = page.locator('[data-testid=password-message]');
    await form.waitFor({ timeout: 60_000 });
    expect(await form.innerText()).toContain('This PDF is protected by a password');
    await page.locator('nav [data-nav=history]').click();
    const stored = page.locator('[data-testid=history-row]', { hasText: 'locked.pdf' });
    expect(await stored.innerText()).toMatch(/failed/i);
    // Opened again it is not scanned again: it asks again.
    await stored.getByRole('button', { name: 'Open' }).click();
    await form.waitFor();

    await page.locator('[data-testid=password-input]').fill('Orchid-7731');
    await page.locator('[data-testid=password-submit]').click();
    await expect
      .poll(() => message.innerText(), { timeout: 60_000 })
      .toBe('The password for this PDF is not correct.');
    await screenshot(page, 'review-password-wrong');
    // The field does not keep the wrong password.
    expect(await page.locator('[data-testid=password-input]').inputValue()).toBe('');

    await page.locator('[data-testid=password-input]').fill(password);
    await page.locator('[data-testid=password-submit]').click();
    await scanned(4, 'locked.pdf');
    expect(await page.locator('[data-testid=pdf-page]').count()).toBe(2);
    await page.locator('nav [data-nav=history]').click();
    expect(await stored.innerText()).not.toMatch(/failed/i);
    await screenshot(page, 'review-password-opened');
  }, 180_000);
});

describe('DOCX review', () => {
  it('scans, highlights every name in the body and the header and keeps its findings when reopened', async () => {
    await upload('lease.docx', docxFixture);
    await scanned(6, 'lease.docx');
    // The body, the header and the link's address, each a section of its own.
    expect(await page.locator('[data-testid=docx-page]').count()).toBe(3);
    await expect.poll(() => highlights().count()).toBe(6);
    expect(new Set(await nameHighlightTops()).size).toBe(3);
    await screenshot(page, 'review-docx-scanned');

    await decide(row(NAME, 1), 'approve');
    await decide(row(PHONE), 'reject');
    await expect.poll(counts).toBe('6 total 4 pending 1 approved 1 rejected');
    await expect.poll(() => highlights().count()).toBe(5);

    await reopenFromHistory('lease.docx');
    await scanned(6, 'lease.docx');
    // By category: the three names (body, witness, header), the two e-mails, the phone.
    expect(await statuses()).toEqual([
      'pending',
      'approved',
      'pending',
      'pending',
      'pending',
      'rejected',
    ]);

    // Scanning again finds the same six and keeps both decisions, with no second copy.
    await page.locator('[data-testid=scan-again]').click();
    await page.waitForSelector('[data-testid=scan-again]:not([disabled])');
    await scanned(6, 'lease.docx');
    expect((await statuses()).sort()).toEqual([
      'approved',
      'pending',
      'pending',
      'pending',
      'pending',
      'rejected',
    ]);
  }, 180_000);
});
