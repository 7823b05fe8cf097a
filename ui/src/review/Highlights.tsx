import type { CSSProperties } from 'react';
import type { RedactionRow } from '../api/types';
import { categoryColor } from '../shared/categories';

export interface HighlightStyleInput {
  redaction: RedactionRow;
  selected: boolean;
  ring: boolean;
  advancedMode: boolean;
}

// Pending findings are a faint tint, approved ones a stronger one; the selected one has a full
// border and lies above the rest. In advanced mode clicks go through to the text below.
export function highlightStyle({ redaction, selected, ring, advancedMode }: HighlightStyleInput) {
  const color = categoryColor(redaction.category);
  const style: CSSProperties = {
    position: 'absolute',
    background: `${color}${redaction.status === 'approved' ? '55' : '30'}`,
    border: selected ? `2px solid ${color}` : `1px solid ${color}80`,
    borderRadius: 2,
    zIndex: selected ? 2 : 1,
    cursor: 'pointer',
    pointerEvents: advancedMode ? 'none' : 'auto',
  };
  if (selected && ring) style.boxShadow = `0 0 0 2px ${color}40`;
  return style;
}
