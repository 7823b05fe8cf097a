import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { makePng, pngFacts } from './reviewDocs';
import {
  CONTROL,
  EMAIL,
  exportedPath,
  highlights,
  NAME,
  page,
  PHONE,
  row,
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

  it('draws the pictures where they stand and removes the one marked from the export', async () => {
    // A logo to keep and a signature scan to remove, both dark ink on white.
    const logo = makePng(120, 40, (x) => (x % 20 < 10 ? 30 : 230));
    const signature = makePng(200, 60, (x, y) => ((x + y) % 7 === 0 ? 0 : 255));
    const rels = (targets: string[]) =>
      '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      targets
        .map(
          (t, i) =>
            `<Relationship Id="rId${i + 1}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="${t}"/>`,
        )
        .join('') +
      '</Relationships>';
    const picture = (rel: string, alt: string, cx: number, cy: number) =>
      `<w:p><w:r><w:drawing><wp:inline><wp:extent cx="${cx}" cy="${cy}"/>` +
      `<wp:docPr id="1" name="Picture" descr="${alt}"/><a:graphic><a:graphicData><pic:pic>` +
      `<pic:blipFill><a:blip r:embed="${rel}"/></pic:blipFill></pic:pic></a:graphicData>` +
      `</a:graphic></wp:inline></w:drawing></w:r></w:p>`;
    const ns =
      `${W} xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" ` +
      'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" ' +
      'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" ' +
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"';
    const signed = makeDocx([], {
      '[Content_Types].xml':
        '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
      'word/document.xml':
        `<?xml version="1.0" encoding="UTF-8"?><w:document ${ns}><w:body>` +
        para(run(CONTROL)) +
        picture('rId1', 'Company logo', 1143000, 381000) +
        para(run(`Signed by ${NAME}`)) +
        picture('rId2', 'Handwritten signature', 1905000, 571500) +
        '</w:body></w:document>',
      'word/_rels/document.xml.rels': rels(['media/logo.png', 'media/signature.png']),
      'word/media/logo.png': logo,
      'word/media/signature.png': signature,
    });
    await upload('signed.docx', signed);
    await scanned(1, 'signed.docx');

    // Each picture is drawn at its laid-out size (EMU at 96 per inch), after its text.
    const pictures = page.locator('[data-testid=docx-picture]');
    expect(await pictures.count()).toBe(2);
    const drawn = await pictures.evaluateAll((els) =>
      els.map((el) => {
        const img = el.querySelector('img')!;
        return { width: el.getBoundingClientRect().width, src: img.src.slice(0, 22) };
      }),
    );
    expect(drawn).toEqual([
      { width: 120, src: 'data:image/png;base64,' },
      { width: 200, src: 'data:image/png;base64,' },
    ]);
    const paragraphs = await page
      .locator('[data-testid=part-section][data-part=body] [data-testid=docx-paragraph]')
      .allInnerTexts();
    expect(paragraphs.map((p) => p.trim())).toEqual([CONTROL, '', `Signed by ${NAME}`, '']);

    // A click on the signature marks it as the category chosen; the row is approved at once.
    await pictures.nth(1).click();
    const popup = page.locator('[data-testid=selection-popup]');
    await popup.waitFor();
    await popup.locator('[data-testid=mark-category]').selectOption('PersonName');
    await screenshot(page, 'review-docx-picture-mark');
    await popup.locator('[data-testid=mark-redact]').click();
    const mark = row('Picture 2');
    await expect.poll(() => mark.getAttribute('data-status')).toBe('approved');
    await expect.poll(() => pictures.nth(1).getAttribute('data-marked')).toBe('approved');
    expect(await pictures.nth(0).getAttribute('data-marked')).toBeNull();
    await screenshot(page, 'review-docx-picture-marked');

    const path = await exportedPath();
    const entry = (name: string) => execFileSync('unzip', ['-p', path, name]);
    expect(entry('word/media/logo.png').equals(logo)).toBe(true);
    const blank = pngFacts(entry('word/media/signature.png'));
    expect([blank.width, blank.height]).toEqual([200, 60]);
    expect(blank.samples.every((v) => v === 255)).toBe(true);
    const xml = entry('word/document.xml').toString('utf8');
    expect(xml).toContain('descr="Company logo"');
    expect(xml).not.toContain('Handwritten signature');
    // The name's finding is still pending: only the picture was decided.
    expect(xml).toContain(`Signed by ${NAME}`);
  }, 120_000);
});
