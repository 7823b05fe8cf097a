import { describe, expect, it } from 'vitest';
import type { PageModel, TextBlock } from '../api/types';
import { blocksOfPage, groupBlocks } from './docxLayout';
import { indexPage, linePieces } from './pageModel';

const docx = (text: string, blocks?: TextBlock[]): PageModel => ({
  page: 0,
  pageCount: 1,
  width: 0,
  height: 0,
  hasTextLayer: true,
  text,
  offsets: [],
  boxes: [],
  part: 'body',
  blocks,
});

const block = (start: number, end: number, more: Partial<TextBlock> = {}): TextBlock => ({
  start,
  end,
  cell: null,
  box: null,
  styled: [],
  ...more,
});

describe('DOCX blocks', () => {
  it('turn byte offsets into the indices of the text the view slices', () => {
    // "José" takes five bytes and four indices: what follows it moves back by one.
    const text = 'José Lima\nAna\n';
    const page = indexPage(
      docx(text, [
        block(0, 10, { styled: [{ start: 6, end: 10, bold: true, italic: false }] }),
        block(11, 14),
      ]),
    );
    const blocks = blocksOfPage(page);
    expect(blocks.map((b) => text.slice(b.start, b.end))).toEqual(['José Lima', 'Ana']);
    expect(blocks[0].styled.map((s) => text.slice(s.start, s.end))).toEqual(['Lima']);
  });

  it('fall back to lines on a model without them', () => {
    const text = 'One\n\nTwo\n';
    const blocks = blocksOfPage(indexPage(docx(text)));
    expect(blocks.map((b) => text.slice(b.start, b.end))).toEqual(['One', '', 'Two']);
  });

  it('group into paragraphs, tables by row and cell, and text boxes', () => {
    const groups = groupBlocks([
      { start: 0, end: 1, cell: null, box: null, styled: [] },
      { start: 2, end: 3, cell: [0, 0, 0], box: null, styled: [] },
      { start: 4, end: 5, cell: [0, 0, 1], box: null, styled: [] },
      { start: 6, end: 7, cell: [0, 0, 1], box: null, styled: [] },
      { start: 8, end: 9, cell: [0, 1, 0], box: null, styled: [] },
      { start: 10, end: 11, cell: [1, 0, 0], box: null, styled: [] },
      { start: 12, end: 13, cell: null, box: 0, styled: [] },
      { start: 14, end: 15, cell: [2, 0, 0], box: 0, styled: [] },
      { start: 16, end: 17, cell: null, box: 1, styled: [] },
    ]);
    const shape = groups.map((g) => {
      if (g.kind === 'paragraph') return ['p', g.block.start];
      if (g.kind === 'box') return ['box', g.box, g.blocks.map((b) => b.start)];
      return ['table', g.table, g.rows.map((cells) => cells.map((c) => c.map((b) => b.start)))];
    });
    expect(shape).toEqual([
      ['p', 0],
      ['table', 0, [[[2], [4, 6]], [[8]]]],
      ['table', 1, [[[10]]]],
      ['box', 0, [12, 14]],
      ['box', 1, [16]],
    ]);
  });

  it('cut pieces where findings and styles begin and end', () => {
    const pieces = linePieces(
      0,
      12,
      [{ id: 'a', start: 3, end: 8 }],
      [
        { start: 0, end: 5, bold: true, italic: false },
        { start: 10, end: 12, bold: false, italic: true },
      ],
    );
    expect(pieces.map((p) => [p.start, p.end, p.ids, !!p.bold, !!p.italic])).toEqual([
      [0, 3, [], true, false],
      [3, 5, ['a'], true, false],
      [5, 8, ['a'], false, false],
      [8, 10, [], false, false],
      [10, 12, [], false, true],
    ]);
  });
});
