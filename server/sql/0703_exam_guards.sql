-- The guards of examination papers and bank questions keep their references to the row's school
-- through the shared guard of 0207; what else they do is unchanged from 0700.

create or replace function velmora_private.exam_papers_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.assessment_periods', new.assessment_period_id);
  if tg_op = 'INSERT' and velmora_private.is_client_statement() then
    new.reviewed_by := null;
    new.published_at := null;
  end if;
  return new;
end $$;

create or replace function velmora_private.question_bank_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.classes', new.class_id);
  perform velmora_private.require_same_school(new.school_id, 'public.subjects', new.subject_id);
  if velmora_private.is_client_statement() then
    new.approved_by := null;
    new.approved_at := null;
  end if;
  return new;
end $$;
