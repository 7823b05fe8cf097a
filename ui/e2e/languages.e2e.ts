import { join } from 'node:path';
import { mkdirSync, writeFileSync } from 'node:fs';
import { beforeEach, describe, expect, it } from 'vitest';
import { en } from '../src/i18n/locales/en';
import { es } from '../src/i18n/locales/es';
import { pt } from '../src/i18n/locales/pt';
import { call, dataDirOf, getDocument, sqlWrite, upload } from './backend';
import { makeDocx, makePdf, NARROW, setUpApp, WIDE } from './support';

// Every view in Portuguese and Spanish, in both layouts, must show no text of the English
// table: not as text, not as a tooltip, placeholder or accessible name, not in a dialog. What
// the user brought (file names, document text, the findings, replacements) is left out.

const app = setUpApp();

const PDF_TEXT =
  'Contrato com Maria Silva, CPF 123.456.789-09, CNPJ 11.222.333/0001-81, maria.silva@example.com';
const DOCX_TEXT = 'Locação para John Smith, john.smith@example.com, cartão 4111 1111 1111 1111';

// Where the user's own texts sit; nothing there is interface text.
const USER_TEXT = [
  '.text-layer',
  '.docx-page',
  '.history-filename',
  '.recent-name',
  '[data-testid=review-filename]',
  '.entity-text',
  '.redaction-text',
  '.redaction-detail',
  '[data-user-text]',
].join(',');

type Table = { [key: string]: string | Table };

function entries(table: Table, prefix = ''): [string, string][] {
  return Object.entries(table).flatMap(([k, v]) =>
    typeof v === 'string'
      ? [[`${prefix}${k}`, v] as [string, string]]
      : entries(v, `${prefix}${k}.`),
  );
}

// The only texts that read the same in English: a name, two acronyms and a word the languages
// share. Any other text equal to the English one is an English text left in place.
const SAME_IN_EVERY_LANGUAGE = ['dashboard.title', 'pii.IBAN', 'pii.Url', 'entities.riskNormal'];

// One pattern per English text. Placeholders stand for numbers, except the AI phase, which is a
// word of the backend's.
function englishPatterns(language: Table): { key: string; text: string; pattern: RegExp }[] {
  const translated = new Map(entries(language));
  return entries(en as unknown as Table)
    .filter(
      ([key, text]) => !(SAME_IN_EVERY_LANGUAGE.includes(key) && translated.get(key) === text),
    )
    .map(([key, text]) => {
      const body = text
        .split(/(\{\{\w+\}\})/)
        .map((part) => {
          const name = /^\{\{(\w+)\}\}$/.exec(part)?.[1];
          if (name === 'phase') return '\\S+';
          if (name) return '[0-9][0-9.,/]*';
          return part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
        })
        .join('');
      return {
        key,
        text,
        pattern: new RegExp(`(?<![\\p{L}\\p{N}])${body}(?![\\p{L}\\p{N}])`, 'u'),
      };
    });
}

// Visible text nodes (options of a visible drop-down included) and the names, tooltips and
// placeholders of visible elements.
function shownTexts(userText: string): string[] {
  const out: string[] = [];
  const visible = (el: Element) =>
    el.closest('option') ? el.closest('select')!.checkVisibility() : el.checkVisibility();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const el = node.parentElement;
    const text = node.textContent?.trim();
    if (!el || !text || el.closest(userText) || !visible(el)) continue;
    out.push(text);
  }
  for (const el of document.body.querySelectorAll('*')) {
    if (!el.checkVisibility()) continue;
    for (const name of ['title', 'aria-label', 'placeholder', 'alt']) {
      const value = el.getAttribute(name)?.trim();
      if (value) out.push(value);
    }
  }
  return out;
}

// Visible controls whose accessible name holds no letter (none at all, or only a symbol such as
// "✕"), told by their markup. The name is computed as assistive technology does, in order:
// aria-labelledby, aria-label, the label elements of a field, the content, title, placeholder.
function unnamedControls(): string[] {
  const selector = [
    'button',
    'a[href]',
    'input:not([type=hidden])',
    'select',
    'textarea',
    '[role=button]',
    '[role=progressbar]',
    '[tabindex]:not([tabindex="-1"])',
  ].join(',');
  const field = (el: Element) => ['INPUT', 'SELECT', 'TEXTAREA'].includes(el.tagName);
  const nameOf = (el: Element): string => {
    const ids = el.getAttribute('aria-labelledby');
    if (ids) {
      return ids
        .split(/\s+/)
        .map((id) => document.getElementById(id)?.textContent ?? '')
        .join(' ');
    }
    const label = el.getAttribute('aria-label');
    if (label) return label;
    if (field(el)) {
      const labels = [...((el as HTMLInputElement).labels ?? [])];
      if (labels.length) return labels.map((l) => l.textContent ?? '').join(' ');
    } else if (el.textContent?.trim()) {
      return el.textContent;
    }
    return el.getAttribute('title') ?? el.getAttribute('placeholder') ?? '';
  };
  return [...document.querySelectorAll(selector)]
    .filter((el) => el.checkVisibility() && !/\p{L}/u.test(nameOf(el)))
    .map((el) => el.outerHTML.slice(0, 160));
}

let seeded: Promise<{ pdf: string; docx: string }> | undefined;

// A scanned PDF with one finding rejected and a clean copy on record, and a scanned DOCX.
async function seedOnce() {
  const pdf = await upload(app.page, 'contrato.pdf', makePdf(PDF_TEXT));
  await call(app.page, 'scan_document_text', { id: pdf, pages: [PDF_TEXT] });
  const docx = await upload(app.page, 'locacao.docx', makeDocx([DOCX_TEXT]));
  await call(app.page, 'scan_document_text', { id: docx, pages: [DOCX_TEXT] });
  const [first] = await call<{ id: string }[]>(app.page, 'get_redactions', { documentId: pdf });
  await call(app.page, 'update_redaction', { id: first.id, status: 'rejected' });

  const dataDir = dataDirOf(await getDocument(app.page, pdf));
  const cleanPath = join(dataDir, 'clean', 'contrato_redacted.pdf');
  mkdirSync(join(dataDir, 'clean'), { recursive: true });
  writeFileSync(cleanPath, makePdf('Contrato com [NOME]'));
  sqlWrite(dataDir, `UPDATE documents SET clean_path = '${cleanPath}' WHERE id = '${pdf}'`);
  return { pdf, docx };
}

describe.each([
  ['pt', pt],
  ['es', es],
])('%s interface', (language, table) => {
  const patterns = englishPatterns(table as unknown as Table);
  let dialogs: string[] = [];

  beforeEach(() => {
    dialogs = [];
  });

  const text = (key: string) =>
    key.split('.').reduce<unknown>((t, k) => (t as Table)[k], table) as string;

  // Fails with the English texts found and where; `step` names the place, and `shown` (a key)
  // is a text the step must show, so an empty or unread page cannot pass.
  async function expectNoEnglish(step: string, shown: string) {
    const texts = [...(await app.page.evaluate(shownTexts, USER_TEXT)), ...dialogs];
    expect(texts, step).toContain(text(shown));
    const found = texts.flatMap((text) =>
      patterns.filter((p) => p.pattern.test(text)).map((p) => `${p.key} "${p.text}" in "${text}"`),
    );
    expect(found, step).toEqual([]);
    dialogs = [];
    expect(await app.page.evaluate(unnamedControls), `${step}: controls without a name`).toEqual(
      [],
    );
  }

  it.each([
    ['wide', WIDE],
    ['narrow', NARROW],
  ])('shows no English text and names every control (%s)', async (_, size) => {
    const { pdf } = await (seeded ??= seedOnce());
    const page = app.page;
    const onDialog = (d: import('playwright-core').Dialog) => {
      dialogs.push(d.message());
      void d.dismiss();
    };
    page.on('dialog', onDialog);
    await page.evaluate((l) => localStorage.setItem('veldra-language', l), language);
    await page.setViewportSize(size);
    await page.reload();
    await page.waitForSelector('[data-testid=upload-view]');
    await expectNoEnglish(
      'upload',
      size === NARROW ? 'dashboard.tapToSelect' : 'dashboard.dropPrompt',
    );

    await app.chooseFile('notas.txt', Buffer.from('texto'));
    await expectNoEnglish('upload of an unsupported file', 'dashboard.unsupportedType');

    await app.nav('history').click();
    await page.locator('[data-testid=history-row]').first().waitFor();
    await expectNoEnglish('history', 'history.viewClean');
    await page.locator(`[data-testid=history-row][data-id="${pdf}"] [data-action=delete]`).click();
    await expect.poll(() => dialogs.length).toBe(1);
    await expectNoEnglish('delete confirmation', 'history.viewClean');

    await page.locator(`[data-testid=history-row][data-id="${pdf}"] [data-action=open]`).click();
    await page.waitForSelector('[data-testid=document-viewer][data-settled=true]');
    await page.locator('[data-testid=redaction-row]').first().waitFor();
    await expectNoEnglish('review', 'sidebar.title');
    if (size === NARROW) {
      await page.locator('[data-testid=sheet-handle]').click();
      await expectNoEnglish('review with the sheet open', 'sidebar.approveAll');
      await page.locator('[data-testid=sheet-handle]').click();
    }
    if (size === WIDE) {
      await page.locator('[data-testid=redaction-row] [data-action=edit]').first().click();
      await expectNoEnglish('review editing a replacement', 'sidebar.title');
      await page.locator('[data-testid=replacement-input]').press('Escape');
    }
    await page.locator('[data-testid=advanced-toggle]').dispatchEvent('click');
    // In the narrow layout the switch sits in the closed bottom sheet, where a click by position
    // may land on the sheet as it slides away: the click is sent to the switch itself.
    await page.getByText(text('viewer.advancedMode')).first().waitFor({ timeout: 10_000 });
    await expectNoEnglish('review in advanced mode', 'viewer.advancedMode');
    await page.locator('[data-testid=advanced-toggle]').dispatchEvent('click');

    await app.nav('entities').click();
    await page.locator('[data-testid=entity-row]').first().waitFor();
    await expectNoEnglish('overview', 'entities.highRiskItems');
    await page.locator('[data-testid=entity-row]').first().click();
    await page.locator('[data-testid=entity-document]').first().waitFor();
    await expectNoEnglish('overview with the documents of a row', 'entities.highRiskItems');

    await app.nav('settings').click();
    await page.locator('[data-testid=model-status]').waitFor();
    await expectNoEnglish('settings', 'settings.aiModelNotDownloaded');
    await page.locator('[data-testid=redaction-style]').selectOption('text_replace');
    await expectNoEnglish('settings with text replacement', 'settings.redactionTextReplaceDesc');
    await page.locator('[data-testid=redaction-style]').selectOption('black_bar');
    await page.locator('[data-testid=clear-all]').click();
    await expect.poll(() => dialogs.length).toBe(1);
    await expectNoEnglish('clear-all confirmation', 'settings.clearAllConfirm');
    page.off('dialog', onDialog);
  });
});
