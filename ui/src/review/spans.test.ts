import { describe, expect, it } from 'vitest';
import type { RedactionRow } from '../api/types';
import { layoutDocxPage, layoutPdfPage, type TextItemLike, type ViewportLike } from './layout';
import { buildRedactionRects } from './exportProviders';
import { locateText, mapRedactionsToSpans, unitIndexOfByteOffset, type PageData } from './spans';

// An unrotated US letter page at scale 1.5: y flips, both directions exact.
const viewport: ViewportLike = {
  width: 612 * 1.5,
  height: 792 * 1.5,
  convertToViewportPoint: (x, y) => [x * 1.5, (792 - y) * 1.5],
  convertToPdfPoint: (x, y) => [x / 1.5, 792 - y / 1.5],
};

const item = (str: string, hasEOL = false, x = 72, y = 700): TextItemLike => ({
  str,
  transform: [12, 0, 0, 12, x, y],
  width: str.length * 6,
  height: 12,
  hasEOL,
});

const pdfPage = (items: TextItemLike[]) => layoutPdfPage(1, viewport, items);

let nextId = 0;
function redaction(text: string, start: number, end: number, extra: Partial<RedactionRow> = {}) {
  return {
    id: `r${nextId++}`,
    document_id: 'd',
    page: 0,
    start_offset: start,
    end_offset: end,
    original_text: text,
    replacement: '[NAME]',
    category: 'PersonName',
    detection_layer: 'heuristic',
    confidence: 0.9,
    status: 'pending',
    reviewed_at: null,
    ...extra,
  } satisfies RedactionRow;
}

// Byte offsets of a text's n-th occurrence, as the scan reports them.
function bytesOf(page: PageData, text: string, occurrence = 0) {
  let at = -1;
  for (let i = 0; i <= occurrence; i++) at = page.text.indexOf(text, at + 1);
  const enc = new TextEncoder();
  const start = enc.encode(page.text.slice(0, at)).length;
  return [start, start + enc.encode(text).length] as const;
}

const texts = (spans: { text: string }[]) => spans.map((s) => s.text);

describe('PDF page text', () => {
  it.each([
    ['items of one line join with nothing', [item('Jo'), item('hn Smith')], 'John Smith'],
    ['a line end becomes a line feed', [item('Smith', true), item('Director')], 'Smith\nDirector'],
    [
      'an empty item still ends its line',
      [item('Smith'), item('', true), item('Director')],
      'Smith\nDirector',
    ],
    ['marked content adds nothing', [item('A'), {} as TextItemLike, item('B')], 'AB'],
  ])('%s', (_, items, expected) => {
    const page = pdfPage(items);
    expect(page.text).toBe(expected);
    // Empty items make no span; every span's text sits at its recorded start.
    for (const s of page.textSpans) {
      expect(s.text).not.toBe('');
      expect(page.text.slice(s.start, s.start + s.text.length)).toBe(s.text);
    }
  });

  // A span reaches from the font's descent to its ascent, so a cover hides descenders too; a
  // font the library knows nothing of gets a generous extent.
  it.each([
    ['a known font', { f1: { ascent: 0.9, descent: -0.2 } }, 0.9, -0.2],
    ['an unknown font', {}, 1.0, -0.25],
    ['a font reported without extent', { f1: { ascent: 0, descent: 0 } }, 1.0, -0.25],
  ])('places spans in display pixels and PDF points: %s', (_, styles, ascent, descent) => {
    const [span] = layoutPdfPage(
      1,
      viewport,
      [{ ...item('Name'), fontName: 'f1' }],
      styles,
    ).textSpans;
    expect(span.x).toBeCloseTo(108);
    expect(span.y).toBeCloseTo((792 - 700 - 12 * ascent) * 1.5);
    expect(span.width).toBeCloseTo(36);
    expect(span.height).toBeCloseTo(12 * (ascent - descent) * 1.5);
    expect(span.pdfX).toBeCloseTo(72);
    expect(span.pdfY).toBeCloseTo(700 + 12 * descent);
    expect(span.pdfWidth).toBeCloseTo(24);
    expect(span.pdfHeight).toBeCloseTo(12 * (ascent - descent));
  });
});

describe('DOCX page layout', () => {
  it('keeps blank lines as space and places each line at its offset', () => {
    const page = layoutDocxPage(0, 'Alpha\n\n  \nBeta ção\n');
    expect(texts(page.textSpans)).toEqual(['Alpha', 'Beta ção']);
    expect(page.textSpans.map((s) => [s.y, s.start])).toEqual([
      [30, 0],
      [84, 10],
    ]);
    expect(page.height).toBe(400);
    expect(layoutDocxPage(0, 'x'.repeat(200)).textSpans[0].width).toBe(736);
    expect(layoutDocxPage(2, undefined)).toMatchObject({ pageNum: 3, height: 400, text: '' });
  });
});

describe('mapRedactionsToSpans', () => {
  const twoLines = pdfPage([
    item('Client: '),
    item('John Smith', true),
    item('Witness: '),
    item('John Smith', true),
  ]);

  it('maps two findings of the same text to their own places', () => {
    const first = redaction('John Smith', ...bytesOf(twoLines, 'John Smith', 0));
    const second = redaction('John Smith', ...bytesOf(twoLines, 'John Smith', 1));
    const [a, b] = mapRedactionsToSpans(twoLines, [first, second]);
    expect(a.rects).toEqual([twoLines.textSpans[1]]);
    expect(b.rects).toEqual([twoLines.textSpans[3]]);
  });

  const multiByte = pdfPage([
    item('Sr. José '),
    item('Conceição', true),
    item('Rua 😀 Ávila', true),
  ]);

  it.each([
    // [case, page, text, occurrence, covered span texts]
    [
      'across item boundaries',
      pdfPage([item('Jo'), item('hn Smith')]),
      'John Smith',
      0,
      ['Jo', 'hn Smith'],
    ],
    [
      'across a line feed',
      pdfPage([item('Ana', true), item('Lima')]),
      'Ana\nLima',
      0,
      ['Ana', 'Lima'],
    ],
    ['after multi-byte characters', multiByte, 'Conceição', 0, ['Conceição']],
    ['after an astral character', multiByte, 'Ávila', 0, ['Rua 😀 Ávila']],
    [
      'on the second DOCX line',
      layoutDocxPage(0, 'Maria\n\nMaria Souza\n'),
      'Maria',
      1,
      ['Maria Souza'],
    ],
    [
      'over two DOCX lines',
      layoutDocxPage(0, 'Rua A\nLisboa\n'),
      'Rua A\nLisboa',
      0,
      ['Rua A', 'Lisboa'],
    ],
  ])('finds the span by offsets %s', (_, page, text, occurrence, expected) => {
    const [match] = mapRedactionsToSpans(page, [
      redaction(text, ...bytesOf(page, text, occurrence)),
    ]);
    expect(texts(match.rects)).toEqual(expected);
  });

  it.each([
    ['offsets of -1', -1, 0],
    ['offsets pointing at other text', 0, 7],
    ['offsets inside a character', 2, 13],
    ['offsets beyond the page', 500, 510],
  ])('falls back to the first occurrence for %s', (_, start, end) => {
    const page = pdfPage([item('Zé '), item('John Smith', true), item('John Smith')]);
    const [match] = mapRedactionsToSpans(page, [redaction('John Smith', start, end)]);
    expect(match.rects).toEqual([page.textSpans[1]]);
  });

  it('finds a selection made across lines without its line feed', () => {
    const page = pdfPage([item('Smith', true), item('Director')]);
    const [match] = mapRedactionsToSpans(page, [redaction('SmithDirector', -1, 0)]);
    expect(texts(match.rects)).toEqual(['Smith', 'Director']);
  });

  it('skips rejected rows and leaves absent or empty texts unmatched', () => {
    const matches = mapRedactionsToSpans(twoLines, [
      redaction('John Smith', 8, 18, { status: 'rejected' }),
      redaction('Nobody', -1, 0),
      redaction('', 0, 0),
      redaction('John Smith', 8, 18, { status: 'approved' }),
    ]);
    expect(matches.map((m) => [m.redaction.original_text, m.rects.length])).toEqual([
      ['Nobody', 0],
      ['', 0],
      ['John Smith', 1],
    ]);
  });
});

describe('byte offsets', () => {
  it.each([
    ['aé😀b', 0, 0],
    ['aé😀b', 1, 1],
    ['aé😀b', 3, 2],
    ['aé😀b', 7, 4],
    ['aé😀b', 8, 5],
    ['aé😀b', 2, -1],
    ['aé😀b', 5, -1],
    ['aé😀b', 9, -1],
  ])('%s at byte %i is index %i', (text, bytes, index) => {
    expect(unitIndexOfByteOffset(text, bytes)).toBe(index);
  });

  it('locates a chosen text at its hinted place, else its first occurrence', () => {
    const page = layoutDocxPage(0, 'José e José\n');
    expect(locateText(page, 'José', 7)).toEqual({ startOffset: 8, endOffset: 13 });
    expect(locateText(page, 'José', 3)).toEqual({ startOffset: 0, endOffset: 5 });
    expect(locateText(page, 'Ana')).toEqual({ startOffset: -1, endOffset: 0 });
  });
});

describe('export rectangles', () => {
  const page = pdfPage([
    item('Client: '),
    item('John Smith', true),
    item('Witness: ', false, 72, 680),
    item('John Smith', false, 150, 680),
  ]);
  const docx = layoutDocxPage(0, 'Ana Lima\n');

  it('covers each approved finding at its own place, with DOCX rectangles of zeros', () => {
    const rows = [
      redaction('John Smith', ...bytesOf(page, 'John Smith', 0), { status: 'approved' }),
      redaction('John Smith', ...bytesOf(page, 'John Smith', 1), {
        status: 'approved',
        replacement: '',
      }),
      redaction('Client', 0, 6, { status: 'pending' }),
      redaction('Ana Lima', 0, 8, { status: 'approved', page: 1 }),
      redaction('Nowhere', -1, 0, { status: 'approved' }),
    ];
    const rects = buildRedactionRects([page, docx], rows);
    expect(rects.map((r) => [r.page, r.y, r.replacement])).toEqual([
      [0, page.textSpans[1].pdfY, '[NAME]'],
      [0, page.textSpans[3].pdfY, undefined],
      [1, 0, '[NAME]'],
    ]);
    expect(rects[0].y).not.toBe(rects[1].y);
    expect('replacement' in rects[1]).toBe(false);
    expect(rects[2]).toMatchObject({ x: 0, width: 0, height: 0, category: 'PersonName' });
    expect(buildRedactionRects([page], [rows[4]])).toEqual([]);
  });
});
