// Each catalogue's taste weights and every title's match, worked out once per catalogue and kept
// as long as the catalogue itself: the catalogue opened again, and the orders made for it while
// the page was idle (kept by the same `matchOf`), find them ready instead of working through
// every title again.
import type { CatalogApp } from '../../frame/catalog/types';
import { buildTasteWeights, computeNextFestMatch, type NextFestMatch, type TasteWeights } from './proof_of_play';

export interface CatalogMatches {
  weights: TasteWeights;
  matches: Map<CatalogApp, NextFestMatch>;
  matchOf: (app: CatalogApp) => NextFestMatch;
}

const kept = new WeakMap<readonly CatalogApp[], CatalogMatches>();

export function catalogMatches(apps: readonly CatalogApp[]): CatalogMatches {
  let found = kept.get(apps);
  if (!found) {
    const weights = buildTasteWeights(apps);
    const matches = new Map(apps.map((app) => [app, computeNextFestMatch(app, weights)]));
    found = { weights, matches, matchOf: (app) => matches.get(app) ?? computeNextFestMatch(app, weights) };
    kept.set(apps, found);
  }
  return found;
}
