import type { TFunction } from 'i18next';
import type { PageModel } from '../api/types';

// The parts the backend names (document/docx_parts.h, pdf_parts.h), each with its label.
const PARTS = [
  'body',
  'header',
  'footer',
  'footnote',
  'endnote',
  'comment',
  'trackedChanges',
  'altText',
  'links',
  'properties',
  'annotations',
  'formFields',
  'bookmarks',
  'metadata',
] as const;

// Where a text stands, as a person reads it ("Footnote 3", "Bookmarks"); a part this version
// does not know is shown by its name.
export function partLabel(t: TFunction, part: string, number?: number | null): string {
  if (!(PARTS as readonly string[]).includes(part)) return part;
  return t(`parts.${part}`, { number: number ?? '' }).trim();
}

// A model page that stands for texts kept outside the document's pages (a footnote, the
// bookmarks): listed as text under its label, never drawn as a page, nor counted as one.
export function isPartSection(model: PageModel): boolean {
  return !!model.part && model.part !== 'body';
}
