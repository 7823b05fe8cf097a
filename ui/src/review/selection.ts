// What a mouse selection on a page view chose: its range in the page text (UTF-16 indices,
// white space at either end left out) and where to show the pop-up.
export interface PageSelection {
  start: number;
  end: number;
  x: number;
  y: number;
}

// Text runs carry the start of their text in the page text as data-start. The position is read
// from the runs the selection starts and ends in, not from the selected string: runs placed
// over the page join without the line feeds and spaces the page text has between them.
function pagePosition(node: Node, offset: number): number | undefined {
  if (node.nodeType !== Node.TEXT_NODE) return undefined;
  const run = node.parentElement?.closest<HTMLElement>('[data-start]');
  if (!run) return undefined;
  const start = Number(run.dataset.start);
  return Number.isFinite(start) ? start + offset : undefined;
}

export function readSelection(box: HTMLElement, pageText: string): PageSelection | null {
  const selection = window.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  let start = pagePosition(range.startContainer, range.startOffset);
  let end = pagePosition(range.endContainer, range.endOffset);
  if (start === undefined || end === undefined || end <= start) return null;
  while (start < end && /\s/.test(pageText[start])) start++;
  while (end > start && /\s/.test(pageText[end - 1])) end--;
  if (start === end) return null;
  const rect = range.getBoundingClientRect();
  const boxRect = box.getBoundingClientRect();
  return {
    start,
    end,
    x: rect.left - boxRect.left + rect.width / 2,
    y: rect.top - boxRect.top - 8,
  };
}
