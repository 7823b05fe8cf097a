import { describe, expect, it } from 'vitest';
import { setUpApp } from './support';

const app = setUpApp();

describe('AI panel', () => {
  it('offers the download when no model is present', async () => {
    await app.nav('settings').click();
    const status = app.page.locator('[data-testid=model-status]');
    await status.waitFor();
    expect(await status.innerText()).toBe('Model not downloaded');
    const panel = app.page.locator('[data-testid=model-panel]');
    expect(await panel.getByRole('button').allInnerTexts()).toEqual(['Download Model (~400 MB)']);
    expect(await panel.getByRole('checkbox').count()).toBe(0);
    expect(await panel.getByRole('progressbar').count()).toBe(0);
  });
});
