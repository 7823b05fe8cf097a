import { describe, expect, it } from 'vitest';
import { createI18n } from '../i18n';
import { CommandError, commandError, errorCode, errorText } from './errors';

describe('command errors', () => {
  it('read the backend error shape, and anything else as an uncoded text', () => {
    const cases: [unknown, string, string, string | undefined][] = [
      [
        { code: 'database', message: 'Database error: busy', detail: 'busy' },
        'database',
        'Database error: busy',
        'busy',
      ],
      [
        { code: 'file_empty', message: 'The file is empty' },
        'file_empty',
        'The file is empty',
        undefined,
      ],
      ['an old plain text', 'failed', 'an old plain text', undefined],
      [{ message: 'no code' }, 'failed', 'HTTP 500', undefined],
      [null, 'failed', 'HTTP 500', undefined],
    ];
    for (const [value, code, message, detail] of cases) {
      const e = commandError(value, 'HTTP 500');
      expect([e.code, e.message, e.detail]).toEqual([code, message, detail]);
    }
  });

  it('are shown in the person language by their code, else as the English text', async () => {
    const i18n = await createI18n();
    const cases: [string, unknown, string][] = [
      ['pt', new CommandError('file_empty', 'The file is empty'), 'O arquivo está vazio'],
      [
        'es',
        new CommandError('pdf_password_wrong', 'x'),
        'La contraseña de este PDF no es correcta.',
      ],
      [
        'pt',
        new CommandError(
          'pdf_damaged',
          'This PDF is damaged and could not be read (bad xref).',
          'bad xref',
        ),
        'Este PDF está danificado e não pôde ser lido (bad xref).',
      ],
      // A code the interface does not know, and errors that are not the backend's.
      [
        'pt',
        new CommandError('something_new', 'Something new went wrong'),
        'Something new went wrong',
      ],
      ['es', new Error('plain'), 'plain'],
      ['es', 'a text', 'a text'],
    ];
    for (const [language, error, shown] of cases) {
      await i18n.changeLanguage(language);
      expect(errorText(i18n.t, error)).toBe(shown);
    }
    expect(errorCode(new CommandError('cancelled', 'Cancelled.'))).toBe('cancelled');
    expect(errorCode('Cancelled.')).toBe('');
  });
});
