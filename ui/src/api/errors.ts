// How a failed command is shown: an Error's message, otherwise the rejection value as text, so
// the backend's plain error strings reach the user as they are.
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
