import type { TFunction } from 'i18next';

// A failed command as the backend states it: a stable code, its English text, and the details
// the text quotes (a system error, a page number) apart from its fixed words.
export class CommandError extends Error {
  constructor(
    readonly code: string,
    message: string,
    readonly detail?: string,
  ) {
    super(message);
    this.name = 'CommandError';
  }
}

// The backend's error value ({code, message, detail?}) as a CommandError; anything else (an
// older plain text, a transport failure) as a CommandError of code "failed" with that text.
export function commandError(value: unknown, fallback: string): CommandError {
  if (typeof value === 'object' && value !== null) {
    const { code, message, detail } = value as Record<string, unknown>;
    if (typeof code === 'string' && typeof message === 'string') {
      return new CommandError(code, message, typeof detail === 'string' ? detail : undefined);
    }
  }
  return new CommandError('failed', typeof value === 'string' ? value : fallback);
}

// How a failed command is shown: the text of its code in the person's language, else the
// backend's English text as it came.
export function errorText(t: TFunction, error: unknown): string {
  if (error instanceof CommandError) {
    const key = `errors.${error.code}`;
    return t(key, { detail: error.detail ?? '', defaultValue: error.message });
  }
  return error instanceof Error ? error.message : String(error);
}

// The code of a failed command, or "" when it carries none.
export const errorCode = (error: unknown): string =>
  error instanceof CommandError ? error.code : '';
