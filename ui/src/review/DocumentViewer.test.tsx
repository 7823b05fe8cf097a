import { act, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { documentRow, setUpEnglish } from '../testing/setup';
import { DocumentViewer } from './DocumentViewer';
import type { RedactionsStore } from './useRedactions';

const backend = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn() }));
vi.mock('@bridge', () => ({
  invoke: backend.invoke,
  listen: backend.listen,
  documentFile: () => Promise.reject(new Error('stopped')),
}));

const english = setUpEnglish(backend.invoke, backend.listen);

const store = {
  redactions: [],
  selectedId: null,
  setSelectedId: () => {},
  reload: async () => {},
} as unknown as RedactionsStore;

describe('opening a document never scanned', () => {
  // The backend maps a region's code ("pt-BR") to its language itself.
  it.each(['en', 'es', 'pt-BR'])(
    'asks the backend to read scanned pages in the interface language %s',
    async (language) => {
      backend.listen.mockReturnValue(() => {});
      backend.invoke.mockImplementation(async (command: string, args: { id?: string }) => {
        if (command === 'get_document') return documentRow(args.id ?? '', { status: 'processing' });
        // The load stops here: what is asked of the backend is all this test looks at.
        if (command === 'scan_document' || command === 'get_page_model') throw 'stopped';
        return null;
      });
      await act(() => english.i18n().changeLanguage(language));
      english.render(
        <DocumentViewer documentId="doc-1" advancedMode={false} redactionsHook={store} />,
      );
      await waitFor(() =>
        expect(backend.invoke).toHaveBeenCalledWith('scan_document', {
          id: 'doc-1',
          jurisdiction: 'global',
          sensitivity: 50,
          language,
        }),
      );
      // A PDF's first page is read beside the scan, and read as the scan reads it.
      expect(backend.invoke).toHaveBeenCalledWith('get_page_model', {
        id: 'doc-1',
        page: 0,
        outline: true,
        early: true,
        language,
      });
    },
  );
});
