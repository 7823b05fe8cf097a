// Shared set-up of the component tests: English texts, and a clean page, storage and set of
// mocks after every test.
import { cleanup, render } from '@testing-library/react';
import type { i18n as I18n } from 'i18next';
import type { ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, type Mock, vi } from 'vitest';
import type { DocumentRow } from '../api/types';
import { createI18n, LANGUAGE_STORAGE_KEY } from '../i18n';

export interface EnglishSetUp {
  /** Renders `ui` with this test's translations. */
  render: (ui: ReactNode) => ReturnType<typeof render>;
  /** This test's translations, to switch language mid-test. */
  i18n: () => I18n;
}

// Registers the hooks for the calling test file; `mocks` lose their answers after each test.
export function setUpEnglish(...mocks: Mock[]): EnglishSetUp {
  let i18n: I18n;
  beforeEach(async () => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, 'en');
    i18n = await createI18n();
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.restoreAllMocks();
    for (const mock of mocks) mock.mockReset();
    localStorage.clear();
  });
  return {
    render: (ui) => render(<I18nextProvider i18n={i18n}>{ui}</I18nextProvider>),
    i18n: () => i18n,
  };
}

// A scanned document as the backend lists it; `extra` overrides any field.
export const documentRow = (id: string, extra: Partial<DocumentRow> = {}): DocumentRow => ({
  id,
  filename: `${id}.pdf`,
  file_type: 'pdf',
  file_hash: '0'.repeat(64),
  page_count: 1,
  original_path: `/data/documents/${id}.enc`,
  clean_path: null,
  status: 'review',
  pii_count: 3,
  created_at: '2026-03-04T10:11:12.123456789+00:00',
  completed_at: null,
  ...extra,
});
