export const REDACTION_STYLE_KEY = 'veldra_redaction_style';

export type RedactionStyle = 'black_bar' | 'text_replace';

// A missing or empty stored value means black bars. Any other stored value is returned as it
// is: the export treats everything but "text_replace" as black bars.
export function readRedactionStyle(): string {
  return localStorage.getItem(REDACTION_STYLE_KEY) || 'black_bar';
}

export function writeRedactionStyle(style: RedactionStyle): void {
  localStorage.setItem(REDACTION_STYLE_KEY, style);
}

export const MARK_CATEGORY_KEY = 'veldra_mark_category';

// The category a mark or a find-and-redact gets unless the person picks another: the one last
// used, a name at first.
export function readMarkCategory(): string {
  return localStorage.getItem(MARK_CATEGORY_KEY) || 'PersonName';
}

export function writeMarkCategory(category: string): void {
  localStorage.setItem(MARK_CATEGORY_KEY, category);
}
