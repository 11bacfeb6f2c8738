-- A learner's term report details: the class teacher's comments (through
-- velmora_class_report_comments), the administrator's remarks and the publication that locks them.
-- The report-card work extends this table; here it holds the columns every reader relies on.
create table public.learner_reports (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  student_id uuid not null references public.students (id) on delete cascade,
  term_id uuid not null references public.terms (id),
  conduct text,
  attitude text,
  interest text,
  class_teacher_remarks text,
  headteacher_remarks text,
  promoted_to text,
  arrears text,
  published_at timestamptz,
  updated_at timestamptz not null default now(),
  constraint learner_reports_student_id_term_id_key unique (student_id, term_id)
);
create index learner_reports_school_term_idx on public.learner_reports (school_id, term_id);

-- The learner and the term belong to the row's school, whoever writes it.
create function velmora_private.learner_reports_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if not exists (select from public.students where id = new.student_id and school_id = new.school_id)
     or velmora_private.term_school(new.term_id) is distinct from new.school_id then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  return new;
end $$;
create trigger learner_reports_guard before insert or update on public.learner_reports
  for each row execute function velmora_private.learner_reports_guard();
create trigger learner_reports_touch before update on public.learner_reports
  for each row execute function velmora_private.touch_updated_at();
revoke all on function velmora_private.learner_reports_guard() from public;

alter table public.learner_reports enable row level security;
create policy learner_reports_read on public.learner_reports for select to authenticated
  using (school_id = (select velmora_private.admin_school()));
create policy learner_reports_insert on public.learner_reports for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school()));
create policy learner_reports_update on public.learner_reports for update to authenticated
  using (school_id = (select velmora_private.admin_write_school()))
  with check (school_id = (select velmora_private.admin_write_school()));
grant select, insert, update on public.learner_reports to authenticated;
