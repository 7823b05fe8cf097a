import { describe, expect, it } from 'vitest';
import { makePdf, NARROW, setUpApp } from './support';

const app = setUpApp();

const history = () =>
  app.page.evaluate(async () => {
    const response = await fetch('/ipc/get_history', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ offset: 0, limit: 50 }),
    });
    const body = await response.json();
    if (!response.ok) throw new Error(String(body));
    return body as unknown[];
  });

describe('clearing all documents', () => {
  it.each([
    ['confirmed', true],
    ['cancelled', false],
  ])('%s', async (_, accept) => {
    await app.page.setViewportSize(NARROW);
    await app.chooseFile('contract.pdf', makePdf('Clear me'));
    await app.page.waitForSelector('[data-testid=review-view]');
    const before = (await history()).length;
    expect(before).toBeGreaterThan(0);
    await app.nav('settings').click();
    app.page.once('dialog', (dialog) => void (accept ? dialog.accept() : dialog.dismiss()));
    await app.page.locator('[data-testid=clear-all]').click();
    if (accept) {
      await app.page.waitForSelector('[data-testid=upload-view]');
      expect(await app.nav('review').isDisabled()).toBe(true);
      expect(await history()).toEqual([]);
    } else {
      expect(await app.view()).toBe('settings');
      expect(await app.nav('review').isDisabled()).toBe(false);
      expect(await history()).toHaveLength(before);
    }
  });
});
