import type { ComponentType } from 'react';
import { ClockIcon, CloudUploadIcon, DocumentIcon, GearIcon, PadlockIcon } from '../shared/icons';

export type NavKey = 'upload' | 'review' | 'history' | 'entities' | 'settings';

export interface NavItem {
  key: NavKey;
  labelKey: string;
  Icon: ComponentType<{ className?: string }>;
}

export const NAV_ITEMS: NavItem[] = [
  { key: 'upload', labelKey: 'nav.upload', Icon: CloudUploadIcon },
  { key: 'review', labelKey: 'nav.review', Icon: DocumentIcon },
  { key: 'history', labelKey: 'nav.history', Icon: ClockIcon },
  { key: 'entities', labelKey: 'nav.entities', Icon: PadlockIcon },
  { key: 'settings', labelKey: 'nav.settings', Icon: GearIcon },
];

// Review needs a current document; every other view is always reachable.
export function isNavEnabled(key: NavKey, hasDocument: boolean): boolean {
  return key !== 'review' || hasDocument;
}
