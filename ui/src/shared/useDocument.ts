import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getDocument, uploadDocument } from '../api/commands';
import { errorText } from '../api/errors';
import type { DocumentRow } from '../api/types';

export interface DocumentState {
  document: DocumentRow | null;
  loading: boolean;
  error: string | null;
  upload: (filePath: string, pageCount: number) => Promise<string | null>;
  loadDocument: (id: string) => Promise<void>;
}

export function useDocument(): DocumentState {
  const { t } = useTranslation();
  const [document, setDocument] = useState<DocumentRow | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const upload = useCallback(
    async (filePath: string, pageCount: number) => {
      setLoading(true);
      setError(null);
      try {
        const id = await uploadDocument(filePath, pageCount);
        setDocument(await getDocument(id));
        return id;
      } catch (e) {
        setError(errorText(t, e));
        return null;
      } finally {
        setLoading(false);
      }
    },
    [t],
  );

  const loadDocument = useCallback(
    async (id: string) => {
      setLoading(true);
      setError(null);
      try {
        setDocument(await getDocument(id));
      } catch (e) {
        setError(errorText(t, e));
      } finally {
        setLoading(false);
      }
    },
    [t],
  );

  return { document, loading, error, upload, loadDocument };
}
