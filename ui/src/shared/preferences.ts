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

export const JURISDICTION_KEY = 'veldra_jurisdiction';
export const SENSITIVITY_KEY = 'veldra_sensitivity';
export const JURISDICTIONS = ['global', 'us', 'eu', 'br', 'de'] as const;
export const DEFAULT_SENSITIVITY = 50;

// A stored jurisdiction the scan would refuse reads as "global".
export function readJurisdiction(): string {
  const stored = localStorage.getItem(JURISDICTION_KEY) ?? '';
  return (JURISDICTIONS as readonly string[]).includes(stored) ? stored : 'global';
}

export function writeJurisdiction(code: string): void {
  localStorage.setItem(JURISDICTION_KEY, code);
}

// A whole number from 0 to 100; anything else stored reads as the default.
export function readSensitivity(): number {
  const stored = localStorage.getItem(SENSITIVITY_KEY);
  const value = stored === null || stored.trim() === '' ? NaN : Number(stored);
  return Number.isInteger(value) && value >= 0 && value <= 100 ? value : DEFAULT_SENSITIVITY;
}

export function writeSensitivity(value: number): void {
  localStorage.setItem(SENSITIVITY_KEY, String(value));
}

// What a scan is asked to keep.
export function readScanSettings(): { jurisdiction: string; sensitivity: number } {
  return { jurisdiction: readJurisdiction(), sensitivity: readSensitivity() };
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
