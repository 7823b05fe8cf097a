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
