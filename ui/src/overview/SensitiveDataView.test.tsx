import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { DocumentRow, EntitySummary } from '../api/types';
import { SensitiveDataView } from './SensitiveDataView';
import { documentRow, setUpEnglish } from '../testing/setup';

const backend = vi.hoisted(() => ({ invoke: vi.fn() }));
vi.mock('@bridge', () => ({ invoke: backend.invoke }));

const entity = (
  normalized_text: string,
  category: string,
  occurrence_count: number,
  document_count: number,
): EntitySummary => ({ normalized_text, category, occurrence_count, document_count });

const doc = (n: number, status = 'review'): DocumentRow =>
  documentRow(`doc-${n}`, {
    filename: `contract-${n}.pdf`,
    file_type: n % 2 ? 'docx' : 'pdf',
    status,
    pii_count: n,
    created_at: '2026-05-06T07:08:09+00:00',
  });

const entities = [
  entity('mariana silva', 'PersonName', 5, 2),
  entity('123-45-6789', 'SocialSecurityNumber', 3, 1),
  entity('maria@acme.com', 'Email', 3, 3),
  entity('Acme Ltda', 'CompanyName', 1, 1),
];

const english = setUpEnglish(backend.invoke);

function serve(summary: EntitySummary[], documents: DocumentRow[]) {
  backend.invoke.mockImplementation(async (command: string) =>
    command === 'get_entity_summary' ? summary : documents,
  );
}

async function renderOverview(onOpenDocument = vi.fn()) {
  english.render(<SensitiveDataView onOpenDocument={onOpenDocument} />);
  await act(() => Promise.resolve());
  return onOpenDocument;
}

const figure = (name: string) =>
  document.querySelector(`[data-figure="${name}"] .figure-value`)!.textContent;
const shownTexts = () =>
  screen.queryAllByTestId('entity-row').map((tr) => tr.querySelector('td')!.textContent);
const header = (key: string) => document.querySelector<HTMLButtonElement>(`[data-sort="${key}"]`)!;
const chip = (category: string) =>
  document.querySelector<HTMLButtonElement>(`[data-category="${category}"].filter-chip`)!;

describe('sensitive data overview', () => {
  it('loads both lists at once and shows the figures over everything', async () => {
    serve(entities, [doc(1), doc(2)]);
    await renderOverview();
    expect(backend.invoke.mock.calls).toEqual([
      ['get_entity_summary', {}],
      ['get_history', { offset: 0, limit: 100 }],
    ]);
    fireEvent.click(chip('Email'));
    fireEvent.change(screen.getByTestId('entities-search'), { target: { value: 'x' } });
    expect([
      figure('documents'),
      figure('unique'),
      figure('occurrences'),
      figure('high-risk'),
    ]).toEqual(['2', '4', '12', '3']);
  });

  it('toggles the sort with the headers and marks the current one', async () => {
    serve(entities, []);
    await renderOverview();
    expect(header('occurrences').textContent).toBe('Occurrences ▼');
    expect(shownTexts()).toEqual(['mariana silva', '123-45-6789', 'maria@acme.com', 'Acme Ltda']);

    fireEvent.click(header('occurrences'));
    expect(header('occurrences').textContent).toBe('Occurrences ▲');
    expect(shownTexts()).toEqual(['Acme Ltda', '123-45-6789', 'maria@acme.com', 'mariana silva']);

    fireEvent.click(header('documents'));
    expect(header('documents').textContent).toBe('Documents ▼');
    expect(header('occurrences').textContent).toBe('Occurrences');
    expect(shownTexts()).toEqual(['maria@acme.com', 'mariana silva', '123-45-6789', 'Acme Ltda']);

    fireEvent.click(header('text'));
    expect(shownTexts()).toEqual(['mariana silva', 'maria@acme.com', 'Acme Ltda', '123-45-6789']);
    fireEvent.click(header('text'));
    expect(shownTexts()).toEqual(['123-45-6789', 'Acme Ltda', 'maria@acme.com', 'mariana silva']);
  });

  it('combines the chip filter with the search and counts against the unfiltered total', async () => {
    serve(entities, []);
    await renderOverview();
    expect(chip('PersonName').textContent).toBe('Name (5)');
    fireEvent.change(screen.getByTestId('entities-search'), { target: { value: 'MARIA' } });
    expect(shownTexts()).toEqual(['mariana silva', 'maria@acme.com']);
    fireEvent.click(chip('Email'));
    expect(shownTexts()).toEqual(['maria@acme.com']);
    expect(screen.getByTestId('entities-showing').textContent).toBe('Showing 1 of 4 entities');

    fireEvent.click(chip('SocialSecurityNumber'));
    expect(screen.getByTestId('entities-empty').textContent).toBe('No entities match your search.');

    fireEvent.click(chip('SocialSecurityNumber'));
    expect(screen.queryByTestId('clear-filter')).toBeNull();
    expect(shownTexts()).toEqual(['mariana silva', 'maria@acme.com']);

    fireEvent.click(chip('Email'));
    fireEvent.click(screen.getByTestId('clear-filter'));
    expect(shownTexts()).toEqual(['mariana silva', 'maria@acme.com']);
  });

  it('marks high-risk categories in the risk column', async () => {
    serve(entities, []);
    await renderOverview();
    const risk = screen
      .getAllByTestId('entity-row')
      .map((tr) => [tr.dataset.category, tr.querySelector('.risk-pill')!.textContent]);
    expect(risk).toEqual([
      ['PersonName', 'Normal'],
      ['SocialSecurityNumber', 'High'],
      ['Email', 'Normal'],
      ['CompanyName', 'Normal'],
    ]);
  });

  it('shows zero figures and no data when either load fails', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    backend.invoke.mockImplementation(async (command: string) => {
      if (command === 'get_history') throw 'Database error: disk I/O error';
      return entities;
    });
    await renderOverview();
    expect([
      figure('documents'),
      figure('unique'),
      figure('occurrences'),
      figure('high-risk'),
    ]).toEqual(['0', '0', '0', '0']);
    expect(screen.queryByTestId('category-breakdown')).toBeNull();
    expect(screen.queryByTestId('recent-documents')).toBeNull();
    expect(screen.getByTestId('entities-empty').textContent).toBe(
      'No entities detected yet. Upload and scan a document to see sensitive data here.',
    );
    expect(log).toHaveBeenCalledWith(
      'Failed to load entity data:',
      'Database error: disk I/O error',
    );
  });

  it('lists the ten newest documents and opens one in review', async () => {
    const documents = Array.from({ length: 12 }, (_, i) => doc(i + 1, 'review'));
    documents[0] = doc(1, 'processing');
    documents[1] = doc(2, 'complete');
    serve(entities, documents);
    const onOpen = await renderOverview();
    const lines = screen.getAllByTestId('recent-document');
    expect(lines.map((l) => l.dataset.id)).toEqual(documents.slice(0, 10).map((d) => d.id));
    const pill = (i: number) => lines[i].querySelector<HTMLElement>('.status-badge')!;
    expect([pill(0).textContent, pill(0).style.backgroundColor]).toEqual([
      'processing',
      'rgb(254, 249, 195)',
    ]);
    expect(pill(1).style.backgroundColor).toBe('rgb(220, 252, 231)');
    expect(pill(2).style.backgroundColor).toBe('rgb(219, 234, 254)');
    expect(lines[0].textContent).toContain('1 PII');
    fireEvent.click(lines[2]);
    expect(onOpen).toHaveBeenCalledWith('doc-3', 'docx');
  });
});
