import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import {
  type Browser,
  makeDocx,
  makePdf,
  NARROW,
  screenshot,
  type Server,
  startBrowser,
  startServer,
  WIDE,
} from './support';

const VIEWS = ['upload', 'review', 'history', 'entities', 'settings'];

let server: Server;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  server = await startServer();
  browser = await startBrowser();
  page = browser.page;
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

beforeEach(async () => {
  // Every test starts from the stored defaults in English.
  await page.setViewportSize(WIDE);
  await page.goto(server.url);
  await page.evaluate(() => {
    localStorage.clear();
    localStorage.setItem('veldra-language', 'en');
  });
  await page.reload();
  await page.waitForSelector('[data-testid=upload-view]');
});

const navButton = (key: string) => page.locator(`nav [data-nav=${key}]`);
const currentView = () => page.locator('main').getAttribute('data-view');

async function chooseFile(name: string, content: Buffer) {
  await page.locator('[data-testid=file-input]').setInputFiles({
    name,
    mimeType: 'application/octet-stream',
    buffer: content,
  });
}

describe.each([
  ['wide', WIDE, 'rail', 'bottom-bar'],
  ['narrow', NARROW, 'bottom-bar', 'rail'],
])('%s layout', (layout, size, shown, hidden) => {
  it('shows its navigation with the five views in order, review disabled', async () => {
    await page.setViewportSize(size);
    await expect.poll(() => page.locator('.app').getAttribute('data-layout')).toBe(layout);
    expect(await page.locator(`[data-testid=${shown}]`).count()).toBe(1);
    expect(await page.locator(`[data-testid=${hidden}]`).count()).toBe(0);
    expect(
      await page
        .locator('nav [data-nav]')
        .evaluateAll((b) => b.map((e) => e.getAttribute('data-nav'))),
    ).toEqual(VIEWS);
    expect(await navButton('review').isDisabled()).toBe(true);
    // Labels: tooltips in the rail, visible text in the bottom bar.
    const label =
      layout === 'wide'
        ? await navButton('entities').getAttribute('title')
        : await navButton('entities').innerText();
    expect(label).toBe('Sensitive Data');

    await navButton('review').click({ force: true });
    expect(await currentView()).toBe('upload');
    for (const key of ['history', 'entities', 'settings', 'upload']) {
      await navButton(key).click();
      expect(await currentView()).toBe(key);
    }
  });
});

it('follows the window width at once', async () => {
  await page.setViewportSize({ width: 769, height: 800 });
  await expect.poll(() => page.locator('.app').getAttribute('data-layout')).toBe('wide');
  await page.setViewportSize({ width: 768, height: 800 });
  await expect.poll(() => page.locator('.app').getAttribute('data-layout')).toBe('narrow');
  expect(await page.locator('[data-testid=drop-zone]').innerText()).toContain(
    'Tap to select a file',
  );
});

it('keeps a language switch across a reload', async () => {
  await navButton('settings').click();
  await page.locator('[data-testid=language-select]').selectOption('pt');
  expect(await navButton('upload').getAttribute('title')).toBe('Enviar');
  expect(await page.locator('h1').innerText()).toBe('Configurações');
  await page.reload();
  await page.waitForSelector('[data-testid=upload-view]');
  expect(await page.evaluate(() => localStorage.getItem('veldra-language'))).toBe('pt');
  expect(await navButton('entities').getAttribute('title')).toBe('Dados Sensíveis');
  await navButton('settings').click();
  expect(await page.locator('[data-testid=language-select]').inputValue()).toBe('pt');
});

it('stores the redaction style and shows it again after a reload', async () => {
  await navButton('settings').click();
  const style = page.locator('[data-testid=redaction-style]');
  expect(await style.inputValue()).toBe('black_bar');
  await style.selectOption('text_replace');
  expect(await page.evaluate(() => localStorage.getItem('veldra_redaction_style'))).toBe(
    'text_replace',
  );
  await page.reload();
  await navButton('settings').click();
  expect(await style.inputValue()).toBe('text_replace');
  expect(await page.locator('[data-testid=redaction-style-desc]').innerText()).toBe(
    'Replaces PII with category labels like [NAME], [EMAIL]',
  );
});

it('resets detection settings held only in the view when it is reopened', async () => {
  await navButton('settings').click();
  await page.locator('[data-testid=sensitivity]').fill('80');
  await page.locator('[data-testid=jurisdiction-select]').selectOption('br');
  expect(await page.locator('[data-testid=sensitivity-label]').innerText()).toBe(
    'Sensitivity: 80%',
  );
  await navButton('history').click();
  await navButton('settings').click();
  expect(await page.locator('[data-testid=sensitivity-label]').innerText()).toBe(
    'Sensitivity: 50%',
  );
  expect(await page.locator('[data-testid=jurisdiction-select]').inputValue()).toBe('global');
});

describe('upload through the file chooser', () => {
  it.each([
    ['contract.pdf', makePdf('John Smith signed on 12 March 2024')],
    ['Lease.DOCX', makeDocx(['Lease between Maria Silva and Acme Ltda.'])],
  ])('%s lands in the review view', async (name, content) => {
    await page.setViewportSize(NARROW);
    await chooseFile(name, content);
    await page.waitForSelector('[data-testid=review-view]');
    expect(await currentView()).toBe('review');
    expect(await page.locator('[data-testid=review-filename]').innerText()).toBe(name);
    expect(await navButton('review').isDisabled()).toBe(false);
  });

  it('shows the backend message for an unsupported file and stays', async () => {
    await page.setViewportSize(NARROW);
    await chooseFile('notes.doc', Buffer.from('not a document'));
    const error = page.locator('[data-testid=upload-error]');
    await error.waitFor();
    expect(await error.innerText()).toBe('Unsupported file type. Please upload a PDF or DOCX.');
    expect(await currentView()).toBe('upload');
    expect(await navButton('review').isDisabled()).toBe(true);
  });

  it('ignores a chosen file of another type without a message', async () => {
    await chooseFile('photo.png', Buffer.from('png'));
    expect(await page.locator('[data-testid=upload-error]').count()).toBe(0);
    expect(await currentView()).toBe('upload');
  });
});

describe('AI panel', () => {
  it('offers the download when no model is present', async () => {
    await navButton('settings').click();
    const status = page.locator('[data-testid=model-status]');
    await status.waitFor();
    expect(await status.innerText()).toBe('Model not downloaded');
    const panel = page.locator('[data-testid=model-panel]');
    expect(await panel.getByRole('button').allInnerTexts()).toEqual(['Download Model (~400 MB)']);
    expect(await panel.getByRole('checkbox').count()).toBe(0);
    expect(await panel.getByRole('progressbar').count()).toBe(0);
  });
});

describe('clearing all documents', () => {
  const history = () =>
    page.evaluate(async () => {
      const response = await fetch('/ipc/get_history', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ offset: 0, limit: 50 }),
      });
      return (await response.json()) as unknown[];
    });

  it.each([
    ['confirmed', true],
    ['cancelled', false],
  ])('%s', async (_, accept) => {
    await page.setViewportSize(NARROW);
    await chooseFile('contract.pdf', makePdf('Clear me'));
    await page.waitForSelector('[data-testid=review-view]');
    const before = (await history()).length;
    expect(before).toBeGreaterThan(0);
    await navButton('settings').click();
    page.once('dialog', (dialog) => void (accept ? dialog.accept() : dialog.dismiss()));
    await page.locator('[data-testid=clear-all]').click();
    if (accept) {
      await page.waitForSelector('[data-testid=upload-view]');
      expect(await navButton('review').isDisabled()).toBe(true);
      expect(await history()).toEqual([]);
    } else {
      expect(await currentView()).toBe('settings');
      expect(await navButton('review').isDisabled()).toBe(false);
      expect((await history()).length).toBe(before);
    }
  });
});

describe('screenshots of every view', () => {
  it.each([
    ['en', 'wide', WIDE],
    ['en', 'narrow', NARROW],
    ['pt', 'wide', WIDE],
    ['pt', 'narrow', NARROW],
  ])('%s %s', async (language, layout, size) => {
    await page.evaluate((l) => localStorage.setItem('veldra-language', l), language);
    await page.setViewportSize(size);
    await page.reload();
    await page.waitForSelector('[data-testid=upload-view]');
    for (const view of VIEWS) {
      if (view === 'review') {
        await navButton('upload').click();
        await chooseFile('contract.pdf', makePdf('Screenshot sample'));
        await page.waitForSelector('[data-testid=review-filename]');
      } else {
        await navButton(view).click();
      }
      expect(await currentView()).toBe(view);
      await screenshot(page, `${language}-${layout}-${view}`);
    }
  });
});
