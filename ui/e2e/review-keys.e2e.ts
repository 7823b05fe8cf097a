import { describe, expect, it } from 'vitest';
import { makePdfPages, pdfText } from './reviewDocs';
import {
  CONTROL,
  EMAIL,
  NAME,
  page,
  PHONE,
  rows,
  setUpReviewSession,
  upload,
} from './reviewSession';
import { screenshot, WIDE } from './support';

// Every occurrence of a name, and a review done with the keys alone: the name also stands in
// capitals and broken over two lines, and one approval with "all occurrences" covers each of
// them; then the keys decide every other finding and export the copy.
setUpReviewSession();

const doc = makePdfPages([
  [
    [`Client: ${NAME}`],
    [`Witness: ${NAME.toUpperCase()}`],
    [CONTROL],
    ['Signed for John'],
    ['Smith by post.'],
    [`Contact: ${EMAIL}`],
    [`Phone: ${PHONE}`],
  ],
]);

// The text as matching sees it: case and white space left out.
const folded = (s: string | null) => (s ?? '').toLowerCase().replace(/\s+/g, '');
const nameRows = async () => {
  const all = await rows().evaluateAll((els) =>
    els.map((e) => ({
      text: e.querySelector('.redaction-text')?.textContent ?? '',
      status: e.getAttribute('data-status'),
    })),
  );
  return all.filter((r) => folded(r.text) === folded(NAME));
};
const selected = () => page.locator('.redaction-row-selected');
const press = (key: string) => page.keyboard.press(key);

describe('every occurrence and the keys', () => {
  it('approves a name wherever it stands, then reviews and exports by keys alone', async () => {
    await upload('keys.pdf', doc);
    await page.waitForSelector('[data-testid=document-viewer][data-settled=true]', {
      timeout: 60_000,
    });
    const first = rows().filter({ hasText: NAME }).first();
    await first.waitFor();
    // The row says how many places its text covers: as written, in capitals, over a line break.
    expect(await first.locator('[data-testid=redaction-places]').innerText()).toBe('in 3 places');

    await first.locator('[data-action=approve]').click();
    const offer = first.locator('[data-testid=all-occurrences]');
    await expect.poll(() => offer.count()).toBe(1);
    expect(await offer.innerText()).toMatch(/^Approve all [12] occurrences$/);
    await offer.click();
    await expect
      .poll(nameRows)
      .toEqual([1, 2, 3].map(() => ({ text: expect.any(String), status: 'approved' })));
    // Each of the three places is drawn on the page.
    const ids = await rows().evaluateAll((els) =>
      els.filter((e) => e.getAttribute('data-status') === 'approved').map((e) => e.dataset.id!),
    );
    for (const id of ids) {
      await expect
        .poll(() => page.locator(`[data-testid=highlight][data-redaction-id="${id}"]`).count())
        .toBeGreaterThan(0);
    }
    await screenshot(page, 'review-all-occurrences');

    // From here on, the keys only.
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await press('?');
    await page.locator('[data-testid=keys-help]').waitFor();
    await screenshot(page, 'review-keys-help');
    await press('Escape');
    await expect.poll(() => page.locator('[data-testid=keys-help]').count()).toBe(0);

    await press('j');
    const count = await rows().count();
    for (let i = 0; i < count; i++) {
      const text = await selected().locator('.redaction-text').innerText();
      const id = await selected().getAttribute('data-id');
      const status = () => page.locator(`[data-testid=redaction-row][data-id="${id}"]`);
      if (text === PHONE) {
        await press('r');
        await expect.poll(() => status().getAttribute('data-status')).toBe('rejected');
      } else if (text === EMAIL) {
        await press('e');
        await press('Control+a');
        await page.keyboard.type('[MAIL]');
        await press('Enter');
        await expect.poll(() => status().getAttribute('data-status')).toBe('approved');
        expect(await status().innerText()).toContain('→ [MAIL]');
        await press('j');
      } else {
        await press('a');
        await expect.poll(() => status().getAttribute('data-status')).toBe('approved');
      }
    }
    await expect
      .poll(async () =>
        (await page.locator('[data-testid=sidebar-counts]').innerText()).replace(/\s+/g, ' '),
      )
      .toMatch(/ 0 pending \d+ approved 1 rejected$/);

    await press('x');
    await page.locator('[data-testid=export-dialog]').waitFor();
    await press('Enter');
    await page.waitForSelector('[data-testid=export-checked]', { timeout: 60_000 });
    const path = await page.evaluate(async () => {
      const ipc = async (command: string, args: object) =>
        (await fetch(`/ipc/${command}`, { method: 'POST', body: JSON.stringify(args) })).json();
      const docs: { filename: string; clean_path: string }[] = await ipc('get_history', {
        offset: 0,
        limit: 10,
      });
      return docs.find((d) => d.filename === 'keys.pdf')!.clean_path;
    });
    // The copy keeps its text layer: what was kept reads exactly, what was approved is gone.
    const text = pdfText(path).replace(/\s+/g, ' ');
    expect(text).toContain(CONTROL);
    expect(text).toContain(PHONE);
    expect(text.toLowerCase()).not.toContain('smith');

    // The page fits the smallest window the review supports.
    await page.setViewportSize({ width: 900, height: 600 });
    await expect
      .poll(() =>
        page.evaluate(() => {
          const viewer = document.querySelector('[data-testid=document-viewer]')!;
          const pdf = document.querySelector('[data-testid=pdf-page]')!;
          return pdf.getBoundingClientRect().right <= viewer.getBoundingClientRect().right;
        }),
      )
      .toBe(true);
    await screenshot(page, 'review-keys-900x600');
    await page.setViewportSize(WIDE);
  }, 180_000);
});
