import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { DocumentRow, EntityRow, RedactionRow } from '../api/types';
import { SensitiveDataView } from './SensitiveDataView';
import { documentRow, setUpEnglish } from '../testing/setup';

const backend = vi.hoisted(() => ({ invoke: vi.fn() }));
vi.mock('@bridge', () => ({ invoke: backend.invoke }));

const doc = (n: number, status = 'review'): DocumentRow =>
  documentRow(`doc-${n}`, {
    filename: `contract-${n}.pdf`,
    file_type: n % 2 ? 'docx' : 'pdf',
    status,
    pii_count: n,
    created_at: '2026-05-06T07:08:09+00:00',
  });

// Per document: text, category, occurrences and, optionally, the decision on all of them.
type Found = [string, string, number, string?];
// Four rows: mariana silva 5 times in 2 documents, 123-45-6789 3 in 1, maria@acme.com 3 in 3,
// Acme Ltda once; and a rejected "Lorem Ipsum" that is no row at all.
const entities: Record<string, Found[]> = {
  'doc-1': [
    ['mariana silva', 'PersonName', 4],
    ['123-45-6789', 'SocialSecurityNumber', 3],
    ['maria@acme.com', 'Email', 1],
    ['Acme Ltda', 'CompanyName', 1],
    ['Lorem Ipsum', 'PersonName', 2, 'rejected'],
  ],
  'doc-2': [
    ['mariana silva', 'PersonName', 1],
    ['maria@acme.com', 'Email', 1],
  ],
  'doc-3': [['maria@acme.com', 'Email', 1]],
};
const threeDocuments = [doc(1), doc(2), doc(3)];

const english = setUpEnglish(backend.invoke);

// The rows the backend keeps for `found`: one finding and one redaction per occurrence, at
// increasing offsets on page 0.
function rowsOf(documentId: string, found: Found[]): [EntityRow[], RedactionRow[]] {
  const entityRows: EntityRow[] = [];
  const redactionRows: RedactionRow[] = [];
  let offset = 0;
  for (const [text, category, count, status = 'pending'] of found) {
    for (let i = 0; i < count; i++, offset += 100) {
      const place = { document_id: documentId, category, page: 0, start_offset: offset };
      const end_offset = offset + text.length;
      const id = `${documentId}/${offset}`;
      entityRows.push({
        ...place,
        id: `e-${id}`,
        end_offset,
        original_text: text,
        normalized_text: text,
        confidence: 1,
        detection_layer: 'regex',
        created_at: '',
      });
      redactionRows.push({
        ...place,
        id,
        end_offset,
        original_text: text,
        replacement: '',
        detection_layer: 'regex',
        confidence: 1,
        status,
        reviewed_at: null,
        area: null,
      });
    }
  }
  return [entityRows, redactionRows];
}

function serve(found: Record<string, Found[]>, documents: DocumentRow[]) {
  backend.invoke.mockImplementation(async (command: string, args: Record<string, never>) => {
    if (command === 'get_history') return documents.slice(args.offset, args.offset + args.limit);
    const [entityRows, redactionRows] = rowsOf(args.documentId, found[args.documentId] ?? []);
    if (command === 'get_document_entities') return entityRows;
    if (command === 'get_redactions') return redactionRows;
    throw `unexpected ${command}`;
  });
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
  it('loads the findings of each processed document and shows the figures over everything', async () => {
    serve(entities, [...threeDocuments, doc(4, 'processing')]);
    await renderOverview();
    expect(backend.invoke.mock.calls.slice(0, 1)).toEqual([
      ['get_history', { offset: 0, limit: 100 }],
    ]);
    expect(backend.invoke.mock.calls.slice(1).sort()).toEqual(
      threeDocuments
        .flatMap((d) => [
          ['get_document_entities', { documentId: d.id }],
          ['get_redactions', { documentId: d.id }],
        ])
        .sort(),
    );
    fireEvent.click(chip('Email'));
    fireEvent.change(screen.getByTestId('entities-search'), { target: { value: 'x' } });
    expect([
      figure('documents'),
      figure('unique'),
      figure('occurrences'),
      figure('high-risk'),
    ]).toEqual(['3', '4', '12', '3']);
  });

  it('reads the whole history, page by page', async () => {
    const many = Array.from({ length: 101 }, (_, i) => doc(i + 1));
    serve({ 'doc-101': [['Ana Souza', 'PersonName', 1]] }, many);
    await renderOverview();
    const pages = backend.invoke.mock.calls.filter(([command]) => command === 'get_history');
    expect(pages).toEqual([
      ['get_history', { offset: 0, limit: 100 }],
      ['get_history', { offset: 100, limit: 100 }],
    ]);
    expect(figure('documents')).toBe('101');
    expect(shownTexts()).toEqual(['Ana Souza']);
  });

  it('opens the documents of a row, and a document in review at its first finding', async () => {
    serve(entities, threeDocuments);
    const onOpen = await renderOverview();
    const rowOf = (text: string) =>
      screen.getAllByTestId('entity-row').find((tr) => tr.textContent!.includes(text))!;
    const toggle = (text: string) => rowOf(text).querySelector('button')!;
    expect(toggle('mariana silva').getAttribute('aria-expanded')).toBe('false');
    fireEvent.click(rowOf('mariana silva'));
    expect(toggle('mariana silva').getAttribute('aria-expanded')).toBe('true');
    const listed = () =>
      screen
        .queryAllByTestId('entity-document')
        .map((b) => [b.dataset.id, b.parentElement!.textContent]);
    expect(listed()).toEqual([
      ['doc-1', 'contract-1.pdf4 occurrences'],
      ['doc-2', 'contract-2.pdf1 occurrence'],
    ]);
    // One row is open at a time.
    fireEvent.click(toggle('maria@acme.com'));
    expect(listed().map(([id]) => id)).toEqual(['doc-1', 'doc-2', 'doc-3']);
    fireEvent.click(screen.getAllByTestId('entity-document')[1]);
    // maria@acme.com comes second in contract-2, after mariana silva.
    expect(onOpen).toHaveBeenCalledWith('doc-2', 'pdf', 'doc-2/100');
    fireEvent.click(toggle('maria@acme.com'));
    expect(listed()).toEqual([]);
  });

  it('toggles the sort with the headers and marks the current one', async () => {
    serve(entities, threeDocuments);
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
    serve(entities, threeDocuments);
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
    serve(entities, threeDocuments);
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

  it.each(['get_history', 'get_document_entities', 'get_redactions'])(
    'shows zero figures and no data when %s fails',
    async (failing) => {
      const log = vi.spyOn(console, 'error').mockImplementation(() => {});
      serve(entities, threeDocuments);
      const answer = backend.invoke.getMockImplementation()!;
      backend.invoke.mockImplementation(async (command: string, args: Record<string, never>) => {
        if (command === failing) throw 'Database error: disk I/O error';
        return answer(command, args);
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
    },
  );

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
