// Backend timestamps carry up to nine fraction digits; some engines parse only three, so the
// rest (below a millisecond, irrelevant for a date) is dropped before parsing.
export function parseTimestamp(value: string): Date {
  return new Date(value.replace(/(\.\d{3})\d+/, '$1'));
}

// A date without time, by the locale rules of the interface language. A timestamp that cannot
// be read is shown as it is rather than as an "Invalid Date" text; a language tag the platform
// rejects falls back to its default locale.
export function formatDate(value: string, language: string | undefined): string {
  const date = parseTimestamp(value);
  if (Number.isNaN(date.getTime())) return value;
  try {
    return date.toLocaleDateString(language || undefined);
  } catch {
    return date.toLocaleDateString();
  }
}
