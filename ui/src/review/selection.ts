// What a mouse selection on a page view chose: its trimmed text, where it starts in the page
// text when the selection begins inside a text run, and where to show the pop-up.
export interface PageSelection {
  text: string;
  hint?: number;
  x: number;
  y: number;
}

// Text runs carry the start of their text in the page text as data-start.
function runStart(node: Node): number | undefined {
  const element = node.nodeType === Node.TEXT_NODE ? node.parentElement : (node as Element);
  const run = element?.closest<HTMLElement>('[data-start]');
  if (!run || node.nodeType !== Node.TEXT_NODE) return undefined;
  const start = Number(run.dataset.start);
  return Number.isFinite(start) ? start : undefined;
}

export function readSelection(box: HTMLElement): PageSelection | null {
  const selection = window.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return null;
  const raw = selection.toString();
  const text = raw.trim();
  if (!text) return null;
  const range = selection.getRangeAt(0);
  const start = runStart(range.startContainer);
  const leading = raw.length - raw.trimStart().length;
  const rect = range.getBoundingClientRect();
  const boxRect = box.getBoundingClientRect();
  return {
    text,
    hint: start === undefined ? undefined : start + range.startOffset + leading,
    x: rect.left - boxRect.left + rect.width / 2,
    y: rect.top - boxRect.top - 8,
  };
}
