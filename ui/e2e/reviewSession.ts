import { beforeAll, beforeEach, expect } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { makePdfPages } from './reviewDocs';
import { makeDocx, openFresh, screenshot, serverAndBrowserPerFile } from './support';

// Shared by the review's browser tests: one `veldra serve` and one Chromium per test file, the
// test documents and the steps of a review. Each document carries one name twice on the same
// page, so a cover drawn over the first place only leaves the second readable; a control
// sentence and a rejected finding must stay readable.

export const CONTROL = 'The parties agree to keep this contract on file.';
export const NAME = 'John Smith';
export const EMAIL = 'john.smith@example.com';
export const PHONE = '555-123-4567';
export const MANUAL = 'orchid lake';

export let page: Page;
let consoleLines: string[] = [];

export const pdfFixture = makePdfPages([
  [
    ['Service Agreement'],
    ['Client: ', { text: NAME, alt: true }],
    [CONTROL],
    ['Contact: ', { text: EMAIL, alt: true }],
    ['Phone: ', { text: PHONE, alt: true }],
    ['Witness: ', { text: NAME, alt: true }],
    ['Project code: ', { text: MANUAL, alt: true }],
  ],
  [['Second page of the agreement.']],
]);

// The witness's name is split across runs, the header repeats the client's name and the
// e-mail address is also a link's target.
export const docxFixture = makeDocx(
  [
    `Client: ${NAME}`,
    CONTROL,
    `Contact: ${EMAIL}`,
    ['Witness: Jo', 'hn Sm', 'ith'],
    `Phone: ${PHONE}`,
  ],
  {
    'word/header1.xml': `<?xml version="1.0" encoding="UTF-8"?><w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p><w:r><w:t>Agreement with ${NAME}</w:t></w:r></w:p></w:hdr>`,
    'word/_rels/document.xml.rels': `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="mailto:${EMAIL}" TargetMode="External"/></Relationships>`,
  },
);

export function setUpReviewSession() {
  const session = serverAndBrowserPerFile();
  beforeAll(async () => {
    page = session.browser().page;
    page.on('console', (m) => consoleLines.push(m.text()));
    // Every text the scan indicator shows, however briefly.
    await page.addInitScript(() => {
      const seen: string[] = [];
      (window as unknown as { __scanTexts: string[] }).__scanTexts = seen;
      new MutationObserver(() => {
        const el = document.querySelector('[data-testid=scan-indicator]');
        const text = el?.textContent ?? '';
        if (text && seen[seen.length - 1] !== text) seen.push(text);
      }).observe(document, { subtree: true, childList: true, characterData: true });
    });
  });

  beforeEach(async () => {
    consoleLines = [];
    await openFresh(page, session.server().url);
  });
}

export const rows = () => page.locator('[data-testid=redaction-row]');
export const row = (text: string, nth = 0) => rows().filter({ hasText: text }).nth(nth);
export const statuses = () =>
  rows().evaluateAll((els) => els.map((e) => e.getAttribute('data-status')));
export const counts = async () =>
  (await page.locator('[data-testid=sidebar-counts]').innerText()).replace(/\s+/g, ' ');
export const highlights = () => page.locator('[data-testid=highlight]');

// `again`: the same file was uploaded before in this session, and a second copy is wanted.
export async function upload(name: string, content: Buffer, again = false) {
  await page.locator('[data-testid=file-input]').setInputFiles({
    name,
    mimeType: 'application/octet-stream',
    buffer: content,
  });
  if (again) await page.locator('[data-testid=upload-anyway]').click();
  await page.waitForSelector('[data-testid=review-view]');
}

// The viewer has laid the document out, scanned it if it had never been scanned, and reloaded
// the list and the row; the backend then holds exactly the rows the sidebar shows.
export async function scanned(expectedRows: number, filename: string) {
  await page.waitForSelector('[data-testid=document-viewer][data-settled=true]', {
    timeout: 60_000,
  });
  await expect.poll(() => rows().count()).toBe(expectedRows);
  expect(await storedRows(filename)).toBe(expectedRows);
}

export async function storedRows(filename: string): Promise<number> {
  return page.evaluate(async (name) => {
    const ipc = async (command: string, args: object) =>
      (await fetch(`/ipc/${command}`, { method: 'POST', body: JSON.stringify(args) })).json();
    const docs: { id: string; filename: string }[] = await ipc('get_history', {
      offset: 0,
      limit: 100,
    });
    const doc = docs.find((d) => d.filename === name)!;
    return (await ipc('get_redactions', { documentId: doc.id })).length;
  }, filename);
}

export async function decide(r: Locator, action: 'approve' | 'reject') {
  await r.locator(`[data-action=${action}]`).click();
}

// Exports through the dialog with the chosen copy and style; the copy must pass the backend's
// check, which the sidebar then says.
export async function exportedPath(
  choice: { flattened?: boolean; searchable?: boolean; style?: 'black_bar' | 'text_replace' } = {},
): Promise<string> {
  consoleLines = [];
  await page.locator('[data-testid=export-clean]').click();
  const dialog = page.locator('[data-testid=export-dialog]');
  if (choice.flattened !== undefined) {
    await dialog
      .locator(`[data-testid=export-${choice.flattened ? 'flattened' : 'text-kept'}]`)
      .check();
  }
  if (choice.searchable) await dialog.locator('[data-testid=export-searchable]').check();
  if (choice.style) await dialog.locator(`[data-testid=export-${choice.style}]`).check();
  await dialog.locator('[data-testid=export-confirm]').click();
  await page.waitForSelector('[data-testid=export-toast], [data-testid=export-error]', {
    timeout: 60_000,
  });
  const error = page.locator('[data-testid=export-error]');
  expect(await error.count(), (await error.allInnerTexts()).join()).toBe(0);
  expect(await page.locator('[data-testid=export-checked]').innerText()).toBe(
    'Checked: no approved text remains',
  );
  const line = consoleLines.find((l) => l.startsWith('[Veldra] Exported to:'));
  expect(line).toBeDefined();
  const path = line!.slice('[Veldra] Exported to:'.length).trim();
  expect(await page.locator('[data-testid=export-toast]').innerText()).toContain(
    path.slice(path.lastIndexOf('/') + 1),
  );
  await page.locator('[data-testid=export-toast] button').click();
  return path;
}

// Two distinct places on the page for the two findings of the same name.
export async function nameHighlightTops() {
  const ids = await rows()
    .filter({ hasText: NAME })
    .evaluateAll((els) => els.map((e) => e.getAttribute('data-id')));
  const tops: number[] = [];
  for (const id of ids) {
    const box = await page
      .locator(`[data-testid=highlight][data-redaction-id="${id}"]`)
      .boundingBox();
    expect(box).not.toBeNull();
    tops.push(Math.round(box!.y));
  }
  return tops;
}

export async function reopenFromHistory(name: string) {
  await page.locator('nav [data-nav=history]').click();
  await page
    .locator('[data-testid=history-row]', { hasText: name })
    .getByRole('button', { name: 'Open' })
    .click();
  await page.waitForSelector('[data-testid=document-viewer]');
}

export const scanTexts = () =>
  page.evaluate(() => (window as unknown as { __scanTexts: string[] }).__scanTexts);
export const clearScanTexts = () =>
  page.evaluate(() => ((window as unknown as { __scanTexts: string[] }).__scanTexts.length = 0));

// Advanced mode: select a text on the page as a drag over its words would, redact it from the
// pop-up, leave advanced mode.
export async function redactByHand(text: string) {
  await page.locator('[data-testid=advanced-toggle]').click();
  await page.waitForSelector('.text-layer-run');
  await page.evaluate((wanted) => {
    const nodes = [...document.querySelectorAll('.text-layer-run')].map((el) => el.firstChild!);
    const joined = nodes.map((n) => n.textContent).join('');
    let at = joined.indexOf(wanted);
    if (at < 0) throw new Error(`${wanted} is not on the page`);
    const range = document.createRange();
    let end = at + wanted.length;
    for (const node of nodes) {
      const length = node.textContent!.length;
      if (at >= 0 && at <= length) {
        range.setStart(node, at);
        at = -1;
      } else if (at >= 0) at -= length;
      if (end <= length) {
        range.setEnd(node, end);
        break;
      }
      end -= length;
    }
    window.getSelection()!.removeAllRanges();
    window.getSelection()!.addRange(range);
    // The drag ends over the page's text layer.
    range.startContainer.parentElement!.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
  }, text);
  const popup = page.locator('[data-testid=selection-popup]');
  expect(await popup.innerText()).toContain(`“${text}”`);
  await screenshot(page, 'review-pdf-selection');
  await popup.getByRole('button', { name: 'Redact' }).click();
  await expect.poll(() => popup.count()).toBe(0);
  await page.locator('[data-testid=advanced-toggle]').click();
}
