import { describe, expect, it } from 'vitest';
import {
  CONTROL,
  EMAIL,
  highlights,
  NAME,
  page,
  PHONE,
  scanned,
  setUpReviewSession,
  upload,
} from './reviewSession';
import { makeDocx, screenshot, WIDE } from './support';

// A DOCX is reviewed as the document it is: paragraphs with their bold and italic, a table as a
// table, a text box and the parts outside the body under their labels, every finding drawn over
// exactly its own characters.

const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';
const run = (text: string, style = '') =>
  `<w:r>${style && `<w:rPr>${style}</w:rPr>`}<w:t xml:space="preserve">${text}</w:t></w:r>`;
const para = (...runs: string[]) => `<w:p>${runs.join('')}</w:p>`;
const cell = (text: string) => `<w:tc>${para(run(text))}</w:tc>`;

const body = [
  para(run('Lease Agreement', '<w:b/>')),
  para(run('Tenant: '), run(NAME, '<w:b/>'), run(' (the tenant)', '<w:i/>')),
  `<w:tbl><w:tr>${cell('Name')}${cell(NAME)}</w:tr><w:tr>${cell('Contact')}${cell(EMAIL)}</w:tr></w:tbl>`,
  para(
    run('Notes:'),
    `<w:r><w:drawing><w:txbxContent>${para(run(`Call ${PHONE}`))}</w:txbxContent></w:drawing></w:r>`,
  ),
  para(run(CONTROL)),
].join('');

const lease = makeDocx([], {
  'word/document.xml': `<?xml version="1.0" encoding="UTF-8"?><w:document ${W}><w:body>${body}</w:body></w:document>`,
  'word/header1.xml': `<?xml version="1.0" encoding="UTF-8"?><w:hdr ${W}>${para(run(`Agreement with ${NAME}`))}</w:hdr>`,
  'word/footnotes.xml': `<?xml version="1.0" encoding="UTF-8"?><w:footnotes ${W}><w:footnote w:id="1">${para(run(`Witness ${NAME}`, '<w:i/>'))}</w:footnote></w:footnotes>`,
});

setUpReviewSession();

// Each finding's pieces, joined, read as the text its row names: nothing more, nothing less.
async function highlightedTexts(): Promise<{ shown: string; found: string }[]> {
  return highlights().evaluateAll((els) => {
    const byId = new Map<string, { shown: string; found: string }>();
    for (const el of els as HTMLElement[]) {
      const id = el.dataset.redactionId!;
      const found = (el.title ?? '').slice((el.title ?? '').indexOf(': ') + 2);
      const entry = byId.get(id) ?? { shown: '', found };
      entry.shown += el.textContent ?? '';
      byId.set(id, entry);
    }
    return [...byId.values()];
  });
}

describe('DOCX as a document', () => {
  it('draws paragraphs, styles, a table, a text box and labelled parts with exact highlights', async () => {
    await upload('lease.docx', lease);
    // The name in the body, the table, the header and the footnote; the e-mail; the phone.
    await scanned(6, 'lease.docx');

    // No page count: a DOCX flows as text.
    expect(await page.locator('[data-testid=page-info]').innerText()).toBe('6 PII detected');

    const body = page.locator('[data-testid=part-section][data-part=body]');
    expect(await body.locator('.docx-bold').first().innerText()).toBe('Lease Agreement');
    expect(await body.locator('.docx-italic').first().innerText()).toBe(' (the tenant)');
    // The tenant's name is bold and highlighted at once.
    expect(await body.locator('.highlight.docx-bold').first().innerText()).toBe(NAME);

    const cells = await body
      .locator('[data-testid=docx-table] tr')
      .evaluateAll((rows) =>
        rows.map((r) => [...r.querySelectorAll('td')].map((c) => c.textContent)),
      );
    expect(cells).toEqual([
      ['Name', NAME],
      ['Contact', EMAIL],
    ]);
    const box = body.locator('[data-testid=docx-textbox]');
    expect(await box.innerText()).toBe(`Text box 1\nCall ${PHONE}`);
    expect(await box.locator('[data-testid=highlight]').innerText()).toBe(PHONE);

    const headings = await page.locator('[data-testid=part-heading]').allInnerTexts();
    expect(headings).toEqual(['Body', 'Header 1', 'Footnote 1']);
    expect(
      await page
        .locator('[data-testid=part-section][data-part=footnote] .docx-italic')
        .first()
        .innerText(),
    ).toBe('Witness ');

    const texts = await highlightedTexts();
    expect(texts).toHaveLength(6);
    for (const t of texts) expect(t.shown).toBe(t.found);

    await screenshot(page, 'review-docx-layout-1280x800');
    await page.setViewportSize({ width: 900, height: 600 });
    // The page fits the viewer: nothing to scroll sideways.
    await expect
      .poll(() =>
        page
          .locator('[data-testid=document-viewer]')
          .evaluate((el) => el.scrollWidth <= el.clientWidth),
      )
      .toBe(true);
    await screenshot(page, 'review-docx-layout-900x600');
    await page.setViewportSize(WIDE);
  }, 120_000);
});
