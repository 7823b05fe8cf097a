import { describe, expect, it } from 'vitest';
import type { PageModel, PageOutline, RedactionRow } from '../api/types';
import {
  boxesOfRange,
  boxesOfRedaction,
  byteOfUnit,
  dragArea,
  indexPage,
  isArea,
  linePieces,
  pagesWithoutText,
  rangeOfRedaction,
  snapToWords,
  textRuns,
  unitOfByte,
} from './pageModel';

const bytes = (s: string) => new TextEncoder().encode(s).length;

// A page as the backend sends it: each line a row of 6-point-wide characters, 10 points high,
// at its own height; the lines end with line feeds, which have no box. `y` moves a line without
// a line feed before it (text the reading order joins to the line above).
function model(lines: { text: string; y: number; x?: number; feed?: boolean }[]): PageModel {
  let text = '';
  const offsets: number[] = [];
  const boxes: number[] = [];
  lines.forEach((line, n) => {
    if (n > 0 && line.feed !== false) text += '\n';
    let x = line.x ?? 0;
    for (const ch of line.text) {
      offsets.push(bytes(text));
      boxes.push(x, line.y, x + 6, line.y + 10);
      text += ch;
      x += 6;
    }
  });
  text += '\n';
  return {
    page: 0,
    pageCount: 1,
    width: 600,
    height: 800,
    hasTextLayer: true,
    text,
    offsets,
    boxes,
  };
}

const redaction = (text: string, start: number, end: number): RedactionRow => ({
  id: text,
  document_id: 'd',
  page: 0,
  start_offset: start,
  end_offset: end,
  original_text: text,
  replacement: '[NAME]',
  category: 'PersonName',
  detection_layer: 'regex',
  confidence: 1,
  status: 'pending',
  reviewed_at: null,
  area: null,
});

// "Client: " is 8 characters, "José " 5 characters and 6 bytes.
const page = indexPage(
  model([
    { text: 'Client: José Smith', y: 100 },
    { text: 'Witness: john smith and', y: 120 },
    { text: 'Smith', y: 140 },
  ]),
);
const text = page.model.text;
const at = (s: string, from = 0) => {
  const unit = text.indexOf(s, from);
  return [bytes(text.slice(0, unit)), bytes(text.slice(0, unit + s.length))] as const;
};

describe('boxes of a range', () => {
  it.each([
    ['one word', 'Smith', [{ x0: 78, y0: 100, x1: 108, y1: 110 }]],
    ['after a two-byte character', 'José Smith', [{ x0: 48, y0: 100, x1: 108, y1: 110 }]],
    // Spaces at either end widen nothing.
    ['white space at its ends', ' José ', [{ x0: 48, y0: 100, x1: 72, y1: 110 }]],
    [
      'over a line break',
      'and\nSmith',
      [
        { x0: 120, y0: 120, x1: 138, y1: 130 },
        { x0: 0, y0: 140, x1: 30, y1: 150 },
      ],
    ],
  ])('%s', (_, needle, expected) => {
    const [start, end] = at(needle);
    expect(boxesOfRange(page, start, end)).toEqual(expected);
  });

  it('starts a box where a line moves down without a line feed', () => {
    const joined = indexPage(
      model([
        { text: 'Ana ', y: 100 },
        { text: 'Lima', y: 130, x: 24, feed: false },
      ]),
    );
    expect(boxesOfRange(joined, 0, bytes('Ana Lima'))).toEqual([
      { x0: 0, y0: 100, x1: 18, y1: 110 },
      { x0: 24, y0: 130, x1: 48, y1: 140 },
    ]);
  });

  // Two columns read one after the other: their lines share a height but not a line.
  it('starts a box after a line feed even at the same height', () => {
    const columns = indexPage(
      model([
        { text: 'Ana', y: 100 },
        { text: 'Lima', y: 100, x: 300 },
      ]),
    );
    expect(boxesOfRange(columns, 0, bytes('Ana\nLima'))).toEqual([
      { x0: 0, y0: 100, x1: 18, y1: 110 },
      { x0: 300, y0: 100, x1: 324, y1: 110 },
    ]);
  });

  it('keeps a line that runs down a turned page in one box', () => {
    const down = indexPage({
      ...model([{ text: 'Ana', y: 0 }]),
      boxes: [100, 10, 114, 17, 100, 17, 114, 24, 100, 24, 114, 31],
    });
    expect(boxesOfRange(down, 0, 3)).toEqual([{ x0: 100, y0: 10, x1: 114, y1: 31 }]);
  });

  it('gives nothing for a range over no character', () => {
    expect(boxesOfRange(page, 2, 2)).toEqual([]);
    expect(boxesOfRange(page, bytes(text), bytes(text) + 5)).toEqual([]);
  });
});

describe('where a redaction lies', () => {
  it('uses its own offsets, so two findings of one text land on their own places', () => {
    const [s1, e1] = at('Smith');
    const [s2, e2] = at('Smith', text.indexOf('\nSmith'));
    expect(boxesOfRedaction(page, redaction('Smith', s1, e1))[0].y0).toBe(100);
    expect(boxesOfRedaction(page, redaction('Smith', s2, e2))[0].y0).toBe(140);
  });

  it.each([
    ['offsets of another text: its first occurrence in any case', 'JOHN SMITH', 0, 4, 'john smith'],
    ['no offsets (a manual mark)', 'and', -1, 0, 'and'],
    ['offsets inside a character', 'José', bytes('Client: Jos') + 1, 99, 'José'],
    ['case and spacing differ at its offsets', 'josé  SMITH', ...at('José Smith'), 'José Smith'],
  ])('%s', (_, original, start, end, expected) => {
    const range = rangeOfRedaction(page, redaction(original, start, end));
    expect(range && text.slice(range.start, range.end)).toBe(expected);
  });

  it('draws an area mark as its own box, whatever text its offsets or text name', () => {
    const area = {
      ...redaction('', -1, -1),
      area: [10, 20, 110, 60] as [number, number, number, number],
    };
    expect(boxesOfRedaction(page, area)).toEqual([{ x0: 10, y0: 20, x1: 110, y1: 60 }]);
  });

  it('is nowhere when its text is not on the page', () => {
    expect(rangeOfRedaction(page, redaction('Maria', 0, 5))).toBeNull();
    expect(boxesOfRedaction(page, redaction('Maria', 0, 5))).toEqual([]);
  });
});

describe('byte offsets and string indices', () => {
  const wide = indexPage(model([{ text: 'a😀é b', y: 0 }]));
  it.each([
    [0, 0],
    [1, 1],
    [5, 3],
    [7, 4],
    [8, 5],
  ])('byte %i is index %i', (byte, unit) => {
    expect(unitOfByte(wide, byte)).toBe(unit);
    expect(byteOfUnit(wide, unit)).toBe(byte);
  });
  it('has no index inside a character', () => {
    expect(unitOfByte(wide, 2)).toBe(-1);
    expect(unitOfByte(wide, 6)).toBe(-1);
  });
  it('indexes every character of the model', () => {
    expect(wide.units).toEqual([0, 1, 3, 4, 5]);
  });
});

describe('text runs', () => {
  const runs = textRuns(page);
  it('joins back into the page text', () => {
    expect(runs.map((r) => text.slice(r.start, r.end)).join('')).toBe(text);
  });
  it('is a word with its spaces, placed over the word, ending at each line', () => {
    expect(runs.map((r) => text.slice(r.start, r.end))).toEqual([
      'Client: ',
      'José ',
      'Smith\n',
      'Witness: ',
      'john ',
      'smith ',
      'and\n',
      'Smith\n',
    ]);
    expect(runs[1].box).toEqual({ x0: 48, y0: 100, x1: 72, y1: 110 });
  });
});

describe('pieces of a line', () => {
  it.each([
    ['no finding', [], [[0, 10, []]]],
    [
      'one finding inside',
      [{ id: 'a', start: 2, end: 5 }],
      [
        [0, 2, []],
        [2, 5, ['a']],
        [5, 10, []],
      ],
    ],
    [
      'overlapping findings and one reaching past the line',
      [
        { id: 'a', start: 0, end: 4 },
        { id: 'b', start: 2, end: 30 },
      ],
      [
        [0, 2, ['a']],
        [2, 4, ['a', 'b']],
        [4, 10, ['b']],
      ],
    ],
    ['a finding on another line', [{ id: 'a', start: 12, end: 15 }], [[0, 10, []]]],
  ])('%s', (_, ranges, expected) => {
    expect(linePieces(0, 10, ranges).map((p) => [p.start, p.end, p.ids])).toEqual(expected);
  });
});

describe('marks made by hand', () => {
  const sample = 'Client: José Smith\nWitness: john';
  const snapped = (from: string, to: string) => {
    const start = sample.indexOf(from);
    const r = snapToWords(sample, start, sample.indexOf(to, start) + to.length);
    return sample.slice(r.start, r.end);
  };
  it.each([
    ['a piece of one word', 'os', 'é', 'José'],
    ['from inside one word to inside the next', 'ient', 'Jo', 'Client: José'],
    ['across a line feed', 'ith', 'Wit', 'Smith\nWitness:'],
    ['white space at either end left out', ' José', 'é ', 'José'],
    ['whole words unchanged', 'José Smith', 'Smith', 'José Smith'],
  ])('widens %s to whole words', (_, from, to, expected) => {
    expect(snapped(from, to)).toBe(expected);
  });

  it('marks nothing for a selection of white space only', () => {
    const r = snapToWords(sample, 7, 8);
    expect(r.start).toBe(r.end);
  });

  it('draws an area from either corner, kept on the page', () => {
    const page = { width: 100, height: 200 };
    expect(dragArea({ x: 80, y: 50 }, { x: 20, y: 10 }, page)).toEqual({
      x0: 20,
      y0: 10,
      x1: 80,
      y1: 50,
    });
    expect(dragArea({ x: -5, y: 190 }, { x: 120, y: 260 }, page)).toEqual({
      x0: 0,
      y0: 190,
      x1: 100,
      y1: 200,
    });
    expect(isArea({ x0: 0, y0: 0, x1: 2, y1: 50 })).toBe(false);
    expect(isArea({ x0: 0, y0: 0, x1: 3, y1: 3 })).toBe(true);
  });
});

describe('pagesWithoutText', () => {
  const page = (over: Partial<PageOutline>): PageOutline => ({
    width: 612,
    height: 792,
    hasTextLayer: true,
    ocr: false,
    ...over,
  });
  it.each([
    ['a PDF page without text', [page({ hasTextLayer: false })], [0]],
    ['a scanned page OCR read', [page({ ocr: true })], []],
    ['a PDF page with text', [page({})], []],
    ['an empty part page', [page({}), page({ hasTextLayer: false, part: 'bookmarks' })], []],
    [
      'a DOCX body of pictures only',
      [page({ hasTextLayer: false, part: 'body', onlyPictures: true })],
      [0],
    ],
    ['an empty DOCX body', [page({ hasTextLayer: false, part: 'body' })], []],
    [
      'the second of three PDF pages',
      [page({}), page({ hasTextLayer: false }), page({ ocr: true })],
      [1],
    ],
  ])('%s', (_name, outline, expected) => {
    expect(pagesWithoutText(outline)).toEqual(expected);
  });
});
