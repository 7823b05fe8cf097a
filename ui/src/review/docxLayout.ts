import type { TextBlock } from '../api/types';
import { type IndexedPage, type StyledRange, unitOfByte } from './pageModel';

// A paragraph of a DOCX part in UTF-16 indices of the page text, as the view draws it.
export interface Block {
  start: number;
  end: number;
  cell: TextBlock['cell'];
  box: number | null;
  styled: StyledRange[];
}

// The page's paragraphs as the backend laid them out; a model without them (stored before the
// backend sent them, or a PDF's texts outside its pages) is read line by line.
export function blocksOfPage(page: IndexedPage): Block[] {
  const text = page.model.text;
  const sent = page.model.blocks;
  if (!sent?.length) {
    const lines: Block[] = [];
    let start = 0;
    for (const line of text.split('\n')) {
      lines.push({ start, end: start + line.length, cell: null, box: null, styled: [] });
      start += line.length + 1;
    }
    // The line feed that ends the text opens no line of its own.
    if (lines.length > 1 && text.endsWith('\n')) lines.pop();
    return lines;
  }
  const unit = (byte: number) => Math.max(unitOfByte(page, byte), 0);
  return sent.map((b) => ({
    start: unit(b.start),
    end: unit(b.end),
    cell: b.cell,
    box: b.box,
    styled: b.styled.map((s) => ({ ...s, start: unit(s.start), end: unit(s.end) })),
  }));
}

// What the view draws in turn: a paragraph, a table of paragraphs by row and cell, or a text
// box's paragraphs under its label (a table inside a text box reads as its paragraphs).
export type Group =
  | { kind: 'paragraph'; block: Block }
  | { kind: 'table'; table: number; rows: Block[][][] }
  | { kind: 'box'; box: number; blocks: Block[] };

export function groupBlocks(blocks: Block[]): Group[] {
  const groups: Group[] = [];
  for (const block of blocks) {
    const last = groups[groups.length - 1];
    if (block.box !== null) {
      if (last?.kind === 'box' && last.box === block.box) last.blocks.push(block);
      else groups.push({ kind: 'box', box: block.box, blocks: [block] });
      continue;
    }
    if (block.cell) {
      const [table, row, cell] = block.cell;
      let group = last?.kind === 'table' && last.table === table ? last : null;
      if (!group) {
        group = { kind: 'table', table, rows: [] };
        groups.push(group);
      }
      while (group.rows.length <= row) group.rows.push([]);
      const cells = group.rows[row];
      while (cells.length <= cell) cells.push([]);
      cells[cell].push(block);
      continue;
    }
    groups.push({ kind: 'paragraph', block });
  }
  return groups;
}
