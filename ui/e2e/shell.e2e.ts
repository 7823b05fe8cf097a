import { describe, expect, it } from 'vitest';
import { makeDocx, makePdf, NARROW, screenshot, setUpApp, WIDE } from './support';

const VIEWS = ['upload', 'review', 'history', 'entities', 'settings'];

const app = setUpApp();
const navButton = (key: string) => app.nav(key);
const currentView = () => app.view();
const chooseFile = (name: string, content: Buffer) => app.chooseFile(name, content);

describe.each([
  ['wide', WIDE, 'rail', 'bottom-bar'],
  ['narrow', NARROW, 'bottom-bar', 'rail'],
])('%s layout', (layout, size, shown, hidden) => {
  it('shows its navigation with the five views in order, review disabled', async () => {
    await app.page.setViewportSize(size);
    await expect.poll(() => app.page.locator('.app').getAttribute('data-layout')).toBe(layout);
    expect(await app.page.locator(`[data-testid=${shown}]`).count()).toBe(1);
    expect(await app.page.locator(`[data-testid=${hidden}]`).count()).toBe(0);
    expect(
      await app.page
        .locator('nav [data-nav]')
        .evaluateAll((b) => b.map((e) => e.getAttribute('data-nav'))),
    ).toEqual(VIEWS);
    expect(await navButton('review').isDisabled()).toBe(true);
    // Each entry shows its label under its icon, inside the button, in both layouts.
    expect(await navButton('entities').innerText()).toBe('Sensitive Data');
    for (const view of VIEWS) {
      const [icon, label, button] = await Promise.all(
        ['svg', '.nav-label', ''].map((s) =>
          (s ? navButton(view).locator(s) : navButton(view)).boundingBox(),
        ),
      );
      expect(label!.y, view).toBeGreaterThanOrEqual(icon!.y + icon!.height);
      expect(label!.x, view).toBeGreaterThanOrEqual(button!.x);
      expect(label!.x + label!.width, view).toBeLessThanOrEqual(button!.x + button!.width);
      expect(label!.y + label!.height, view).toBeLessThanOrEqual(button!.y + button!.height);
    }

    await navButton('review').click({ force: true });
    expect(await currentView()).toBe('upload');
    for (const key of ['history', 'entities', 'settings', 'upload']) {
      await navButton(key).click();
      expect(await currentView()).toBe(key);
    }
  });
});

it('follows the window width at once', async () => {
  await app.page.setViewportSize({ width: 769, height: 800 });
  await expect.poll(() => app.page.locator('.app').getAttribute('data-layout')).toBe('wide');
  await app.page.setViewportSize({ width: 768, height: 800 });
  await expect.poll(() => app.page.locator('.app').getAttribute('data-layout')).toBe('narrow');
  expect(await app.page.locator('[data-testid=drop-zone]').innerText()).toContain(
    'Tap to select a file',
  );
});

it('keeps a language switch across a reload', async () => {
  await navButton('settings').click();
  await app.page.locator('[data-testid=language-select]').selectOption('pt');
  expect(await navButton('upload').innerText()).toBe('Enviar');
  expect(await app.page.locator('h1').innerText()).toBe('Configurações');
  await app.page.reload();
  await app.page.waitForSelector('[data-testid=upload-view]');
  expect(await app.page.evaluate(() => localStorage.getItem('veldra-language'))).toBe('pt');
  expect(await navButton('entities').innerText()).toBe('Dados Sensíveis');
  await navButton('settings').click();
  expect(await app.page.locator('[data-testid=language-select]').inputValue()).toBe('pt');
});

it('stores the redaction style and shows it again after a reload', async () => {
  await navButton('settings').click();
  const style = app.page.locator('[data-testid=redaction-style]');
  expect(await style.inputValue()).toBe('black_bar');
  await style.selectOption('text_replace');
  expect(await app.page.evaluate(() => localStorage.getItem('veldra_redaction_style'))).toBe(
    'text_replace',
  );
  await app.page.reload();
  await navButton('settings').click();
  expect(await style.inputValue()).toBe('text_replace');
  expect(await app.page.locator('[data-testid=redaction-style-desc]').innerText()).toBe(
    'Replaces PII with category labels like [NAME], [EMAIL]',
  );
});

it('keeps the detection settings when the view is reopened', async () => {
  await navButton('settings').click();
  await app.page.locator('[data-testid=sensitivity]').fill('80');
  await app.page.locator('[data-testid=jurisdiction-select]').selectOption('br');
  expect(await app.page.locator('[data-testid=sensitivity-label]').innerText()).toBe(
    'Sensitivity: 80%',
  );
  await navButton('history').click();
  await navButton('settings').click();
  expect(await app.page.locator('[data-testid=sensitivity-label]').innerText()).toBe(
    'Sensitivity: 80%',
  );
  expect(await app.page.locator('[data-testid=jurisdiction-select]').inputValue()).toBe('br');
  // Back to the defaults, which the scans of the other tests expect.
  await app.page.locator('[data-testid=sensitivity]').fill('50');
  await app.page.locator('[data-testid=jurisdiction-select]').selectOption('global');
});

describe('upload through the file chooser', () => {
  it.each([
    ['contract.pdf', makePdf('John Smith signed on 12 March 2024')],
    ['Lease.DOCX', makeDocx(['Lease between Maria Silva and Acme Ltda.'])],
  ])('%s lands in the review view', async (name, content) => {
    await app.page.setViewportSize(NARROW);
    await chooseFile(name, content);
    await app.page.waitForSelector('[data-testid=review-view]');
    expect(await currentView()).toBe('review');
    expect(await navButton('review').isDisabled()).toBe(false);
  });

  it('refuses a file of another type with a message and stays', async () => {
    await app.page.setViewportSize(NARROW);
    await chooseFile('notes.doc', Buffer.from('not a document'));
    const error = app.page.locator('[data-testid=upload-error]');
    await error.waitFor();
    expect(await error.innerText()).toBe('Unsupported file type. Please upload a PDF or DOCX.');
    expect(await currentView()).toBe('upload');
    expect(await navButton('review').isDisabled()).toBe(true);
  });

  it('offers only PDF and DOCX files, and refuses any other type with a message', async () => {
    expect(await app.page.locator('[data-testid=file-input]').getAttribute('accept')).toBe(
      '.pdf,.docx',
    );
    await chooseFile('photo.png', Buffer.from('png'));
    expect(await app.page.locator('[data-testid=upload-error]').innerText()).toBe(
      'Unsupported file type. Please upload a PDF or DOCX.',
    );
    expect(await currentView()).toBe('upload');
  });

  it('refuses a dropped file of another type with a message', async () => {
    const drop = await app.page.evaluateHandle(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['plain text'], 'notes.txt', { type: 'text/plain' }));
      return transfer;
    });
    await app.page.dispatchEvent('[data-testid=drop-zone]', 'dragenter', { dataTransfer: drop });
    await app.page.dispatchEvent('[data-testid=drop-zone]', 'drop', { dataTransfer: drop });
    expect(await app.page.locator('[data-testid=upload-error]').innerText()).toBe(
      'Unsupported file type. Please upload a PDF or DOCX.',
    );
    expect(await currentView()).toBe('upload');
  });
});

it('names the whole path of an export, and closes the toast when the view changes', async () => {
  await chooseFile('lease.docx', makeDocx(['Lease between Maria Silva and john@example.com.']));
  await app.page.waitForSelector('[data-testid=document-viewer][data-settled=true]');
  await app.page.locator('[data-testid=approve-all]').click();
  await app.page.locator('[data-testid=export-clean]:not([disabled])').click();
  await app.page.locator('[data-testid=export-confirm]').click();
  const path = app.page.locator('[data-testid=export-path]');
  await path.waitFor({ timeout: 60_000 });
  expect(await path.innerText()).toMatch(/^\/.+\/clean\/[0-9a-f-]{36}\/lease_redacted\.docx$/);
  // A browser cannot show a folder of this machine.
  expect(await app.page.locator('[data-testid=open-folder]').count()).toBe(0);
  await navButton('history').click();
  expect(await app.page.locator('[data-testid=export-toast]').count()).toBe(0);
});

describe('screenshots of every view', () => {
  it.each([
    ['en', 'wide', WIDE],
    ['en', 'narrow', NARROW],
    ['pt', 'wide', WIDE],
    ['pt', 'narrow', NARROW],
    ['es', 'wide', WIDE],
    ['es', 'narrow', NARROW],
  ])('%s %s', async (language, layout, size) => {
    await app.page.evaluate((l) => localStorage.setItem('veldra-language', l), language);
    await app.page.setViewportSize(size);
    await app.page.reload();
    await app.page.waitForSelector('[data-testid=upload-view]');
    for (const view of VIEWS) {
      if (view === 'review') {
        await navButton('upload').click();
        // A file of its own each time: the same one again would be offered as stored.
        await chooseFile('contract.pdf', makePdf(`Screenshot sample ${language} ${layout}`));
        // Let the viewer finish (or fail) loading before the picture is taken.
        await app.page.waitForSelector(
          '[data-testid=document-viewer][data-settled=true], [data-testid=viewer-error]',
        );
      } else {
        await navButton(view).click();
      }
      expect(await currentView()).toBe(view);
      await screenshot(app.page, `${language}-${layout}-${view}`);
    }
  });
});
